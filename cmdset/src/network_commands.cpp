// The controller's network identity and its unit and destination addresses.
#include "command.h"
#include "opcodes.h"
#include "tkcmdset.h"

namespace op = linkwerk::op;
using linkwerk::Command;
using linkwerk::kStandardTimeoutMs;

namespace {

// An array parameter such as mac[6] is only a pointer, so the compiler does not check its size;
// callers must supply this many bytes.
constexpr size_t kMacLength = 6;

// Sends the opcode with an empty payload and takes the first answer byte. A nonzero status leaves
// *value untouched, which both address getters pass on to their callers.
uint16_t get_byte(uint8_t port, uint8_t opcode, uint8_t* value) {
  Command cmd(port, opcode);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status == 0) *value = cmd.answer().u8();
  return status;
}

uint16_t set_byte(uint8_t port, uint8_t opcode, uint8_t value) {
  Command cmd(port, opcode);
  cmd.payload().u8(value);
  return cmd.run(kStandardTimeoutMs);
}

}  // namespace

extern "C" {

TKCMDSET_API uint16_t tkcmdset_get_ip(uint8_t port, uint32_t* address, uint32_t* mask,
                                      uint32_t* gateway) {
  Command cmd(port, op::kGetIp);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  // Returning here leaves all three outputs as they were, so a caller never sees a partly filled
  // set after a failed command.
  if (status != 0) return status;
  // One reader serves all three reads, each continuing where the last stopped: address at offset
  // 0, mask at 4, gateway at 8.
  common::ByteReader in = cmd.answer();
  *address = in.be32();
  *mask = in.be32();
  *gateway = in.be32();
  return 0;
}

TKCMDSET_API uint16_t tkcmdset_set_ip(uint8_t port, uint32_t address, uint32_t mask,
                                      uint32_t gateway) {
  Command cmd(port, op::kSetIp);
  // Same field order as tkcmdset_get_ip reads. 0xC0A8010A is sent as C0 A8 01 0A, which is
  // 192.168.1.10.
  cmd.payload().be32(address).be32(mask).be32(gateway);
  return cmd.run(kStandardTimeoutMs);
}

TKCMDSET_API uint16_t tkcmdset_get_mac(uint8_t port, uint8_t mac[6]) {
  Command cmd(port, op::kGetMac);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status == 0) cmd.answer().bytes(mac, kMacLength);
  return status;
}

TKCMDSET_API uint16_t tkcmdset_set_mac(uint8_t port, const uint8_t mac[6]) {
  Command cmd(port, op::kSetMac);
  cmd.payload().bytes(mac, kMacLength);
  return cmd.run(kStandardTimeoutMs);
}

TKCMDSET_API uint16_t tkcmdset_get_unit_addr(uint8_t port, uint8_t* unit) {
  return get_byte(port, op::kGetUnitAddress, unit);
}

TKCMDSET_API uint16_t tkcmdset_set_unit_addr(uint8_t port, uint8_t unit) {
  return set_byte(port, op::kSetUnitAddress, unit);
}

TKCMDSET_API uint16_t tkcmdset_get_dest_addr(uint8_t port, uint8_t* destination) {
  return get_byte(port, op::kGetDestinationAddress, destination);
}

TKCMDSET_API uint16_t tkcmdset_set_dest_addr(uint8_t port, uint8_t destination) {
  return set_byte(port, op::kSetDestinationAddress, destination);
}

}  // extern "C"
