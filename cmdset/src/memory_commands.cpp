// Memory and EEPROM exports: single bytes, and blocks of any length.
#include "command.h"
#include "opcodes.h"
#include "eeprom_blocks.h"
#include "tkcmdset.h"

using linkwerk::BlockKind;
namespace op = linkwerk::op;
using linkwerk::Command;

extern "C" {

// The four block exports pass their arguments on unchanged and return the helper's status; they
// differ only in direction and in the BlockKind, which selects EEPROM or memory.
TKCMDSET_API uint16_t tkcmdset_read_eemem_block(uint8_t port, uint32_t address, uint8_t* buffer,
                                                uint16_t length) {
  return linkwerk::read_block(port, BlockKind::EepromRead, address, buffer, length);
}

TKCMDSET_API uint16_t tkcmdset_write_eemem_block(uint8_t port, uint32_t address,
                                                 const uint8_t* buffer, uint16_t length) {
  return linkwerk::write_block(port, BlockKind::EepromWrite, address, buffer, length);
}

TKCMDSET_API uint16_t tkcmdset_read_mem_block(uint8_t port, uint32_t address, uint8_t* buffer,
                                              uint16_t length) {
  return linkwerk::read_block(port, BlockKind::MemoryRead, address, buffer, length);
}

TKCMDSET_API uint16_t tkcmdset_write_mem_block(uint8_t port, uint32_t address,
                                               const uint8_t* buffer, uint16_t length) {
  return linkwerk::write_block(port, BlockKind::MemoryWrite, address, buffer, length);
}

TKCMDSET_API uint16_t tkcmdset_read_mem(uint8_t port, uint32_t address, uint8_t* value) {
  Command cmd(port, op::kReadMemory);
  // be32 puts the top byte first: address 0x00012345 goes out as 00 01 23 45.
  cmd.payload().be32(address);
  uint16_t status = cmd.run(linkwerk::kStandardTimeoutMs);
  // The answer is read only after status 0, so on failure *value keeps what the caller had there.
  if (status == 0) *value = cmd.answer().u8();
  return status;
}

TKCMDSET_API uint16_t tkcmdset_write_mem(uint8_t port, uint32_t address, uint8_t value) {
  Command cmd(port, op::kWriteMemory);
  // Six payload bytes in this order: four of address, the value, then a fixed zero. Unlike the
  // read request, the address is not the last field.
  cmd.payload().be32(address).u8(value).u8(0);
  return cmd.run(linkwerk::kStandardTimeoutMs);
}

}  // extern "C"
