#include "eeprom_blocks.h"

#include "command.h"
#include "opcodes.h"
#include "common/stored_block.h"
#include "port_table.h"
#include "tkcmdset.h"

namespace linkwerk {
namespace {

// On TCP every chunk is sized from the controller's 112-byte block buffer;
// on USB from the report capacities the port was opened with.
constexpr uint16_t kTcpBlockBuffer = 112;
constexpr uint16_t kEepromReadOverhead = 2;
constexpr uint16_t kBlockOverhead = 8;

uint8_t block_opcode(BlockKind kind) {
  switch (kind) {
    case BlockKind::EepromRead: return op::kReadEepromBlock;
    case BlockKind::EepromWrite: return op::kWriteEepromBlock;
    case BlockKind::MemoryRead: return op::kReadMemoryBlock;
    case BlockKind::MemoryWrite: return op::kWriteMemoryBlock;
  }
  return 0;
}

bool is_eeprom(BlockKind kind) {
  return kind == BlockKind::EepromRead || kind == BlockKind::EepromWrite;
}

uint16_t capacity_less(uint16_t capacity, uint16_t overhead) {
  return capacity > overhead ? static_cast<uint16_t>(capacity - overhead) : uint16_t{0};
}

// EEPROM addresses travel as two zero bytes and the low 16 bits; the
// controller's EEPROM is no larger, so higher bits are simply dropped.
void put_address(common::ByteWriter& out, BlockKind kind, uint32_t position) {
  if (is_eeprom(kind)) {
    out.be16(0).be16(static_cast<uint16_t>(position));
  } else {
    out.be32(position);
  }
}

constexpr size_t kWritePayload = 118;

// A port of 50 or higher and a USB port that was never opened cannot carry
// a chunk; refusing them here keeps the loops below from spinning on 0.
uint16_t check_transfer(uint8_t port, BlockKind kind, uint16_t* limit) {
  if (port_entry(port) == nullptr) return TKUSB_INVALID_PORT_ERR;
  *limit = block_chunk_limit(port, kind);
  return *limit == 0 ? static_cast<uint16_t>(TKUSB_NO_PORT_INIT_ERR) : uint16_t{0};
}

}  // namespace

uint16_t block_chunk_limit(uint8_t port, BlockKind kind) {
  const Port* entry = port_entry(port);
  if (entry == nullptr) return 0;
  bool read = kind == BlockKind::EepromRead || kind == BlockKind::MemoryRead;
  uint16_t overhead = kind == BlockKind::EepromRead ? kEepromReadOverhead : kBlockOverhead;
  if (entry->transport == Transport::Tcp) return capacity_less(kTcpBlockBuffer, overhead);
  const ReportEntry& large = read ? entry->reports.large_response : entry->reports.large_request;
  return capacity_less(large.capacity, overhead);
}

uint16_t read_block(uint8_t port, BlockKind kind, uint32_t address, uint8_t* buffer,
                    uint16_t length) {
  if (length == 0) return 0;
  uint16_t limit = 0;
  if (uint16_t status = check_transfer(port, kind, &limit)) return status;
  const uint8_t opcode = block_opcode(kind);
  for (uint32_t done = 0; done < length;) {
    auto chunk = static_cast<uint16_t>(length - done < limit ? length - done : limit);
    Command cmd(port, opcode);
    common::ByteWriter& out = cmd.payload();
    put_address(out, kind, address + done);
    out.be16(chunk);
    if (uint16_t status = cmd.run(kStandardTimeoutMs)) return status;
    cmd.answer().bytes(buffer + done, chunk);
    done += chunk;
  }
  return 0;
}

uint16_t write_block(uint8_t port, BlockKind kind, uint32_t address, const uint8_t* buffer,
                     uint16_t length) {
  if (length == 0) return 0;
  uint16_t limit = 0;
  if (uint16_t status = check_transfer(port, kind, &limit)) return status;
  const uint8_t opcode = block_opcode(kind);
  for (uint32_t done = 0; done < length;) {
    auto chunk = static_cast<uint16_t>(length - done < limit ? length - done : limit);
    Command cmd(port, opcode);
    common::ByteWriter& out = cmd.payload();
    put_address(out, kind, address + done);
    out.be16(chunk).bytes(buffer + done, chunk);
    out.zeros(kWritePayload - out.position());
    if (uint16_t status = cmd.run(kStandardTimeoutMs)) return status;
    done += chunk;
  }
  return 0;
}

uint16_t read_stored_block(uint8_t port, uint16_t address, uint16_t format,
                           uint8_t (&block)[kStoredBlockSize], bool* valid) {
  *valid = false;
  uint16_t status = read_block(port, BlockKind::EepromRead, address, block, kStoredBlockSize);
  if (status == 0) *valid = common::stored_block_valid(block, kStoredBlockSize, format);
  return status;
}

}  // namespace linkwerk
