// Memory (a sparse 32-bit address space of its own) and EEPROM transfers.
#include <algorithm>
#include <cstring>

#include "gen2/frames.h"
#include "gen2/state.h"
#include "gen2/status.h"

namespace vantorsim::gen2 {

namespace {

constexpr size_t kBlockHeader = 6;  // address (32 bits) and length (16 bits)

// Data bytes a block read can carry back: the table's 112 on TCP, the whole
// report on USB.
size_t read_capacity(const Exchange& x) {
  return x.usb() ? kUsbPayloadCapacity : x.answer.payload_length;
}

size_t write_capacity(const Exchange& x) { return x.request.payload_length - kBlockHeader; }

bool overlaps(size_t start, size_t length, size_t block_start, size_t block_length) {
  return start < block_start + block_length && block_start < start + length;
}

}  // namespace

uint16_t State::write_mem(Exchange& x) {
  uint32_t address = x.in.be32();
  memory_[address] = x.in.u8();
  return OK;
}

uint16_t State::read_mem(Exchange& x) {
  auto cell = memory_.find(x.in.be32());
  x.out.u8(cell == memory_.end() ? 0 : cell->second);
  return OK;
}

uint16_t State::write_mem_block(Exchange& x) {
  uint32_t address = x.in.be32();
  uint16_t length = x.in.be16();
  if (length == 0 || length > write_capacity(x)) return TKCMDSET_INVALID_LENGTH_ERR;
  if (uint64_t{address} + length > uint64_t{1} << 32) return TKMEM_INVALID_START_ADDR_ERR;
  for (uint32_t i = 0; i < length; ++i) memory_[address + i] = x.in.u8();
  return OK;
}

uint16_t State::read_mem_block(Exchange& x) {
  uint32_t address = x.in.be32();
  uint16_t length = x.in.be16();
  if (length == 0 || length > read_capacity(x)) return TKCMDSET_INVALID_LENGTH_ERR;
  if (uint64_t{address} + length > uint64_t{1} << 32) return TKMEM_INVALID_START_ADDR_ERR;
  for (uint32_t i = 0; i < length; ++i) {
    auto cell = memory_.find(address + i);
    x.out.u8(cell == memory_.end() ? 0 : cell->second);
  }
  x.answer.payload_length = std::max<size_t>(x.answer.payload_length, length);
  return OK;
}

uint16_t State::check_eeprom_range(uint16_t address, size_t length, size_t capacity) const {
  if (address >= kGen2EepromSize || address + length > kGen2EepromSize) {
    return TKCMDSET_EEMEM_ADDR_ERR;
  }
  if (length == 0 || length > capacity) return TKCMDSET_INVALID_LENGTH_ERR;
  // A light head's blocks live in the head itself: without the head there
  // is nothing to answer on the bus.
  for (size_t type = 0; type < kLightHeadTypes; ++type) {
    if (!output(light_head_output(type)).head_attached &&
        overlaps(address, length, kLightHeadBlocks[type], kBlockLength)) {
      return absent_code;
    }
  }
  return OK;
}

uint16_t State::write_eemem_block(Exchange& x) {
  x.in.skip(2);  // the address's upper half, which the EEPROM does not decode
  uint16_t address = x.in.be16();
  uint16_t length = x.in.be16();
  uint16_t refused = check_eeprom_range(address, length, write_capacity(x));
  if (refused != OK) return refused;
  x.in.bytes(eeprom_.data() + address, length);
  return persisted(eeprom_.persist());
}

uint16_t State::read_eemem_block(Exchange& x) {
  x.in.skip(2);
  uint16_t address = x.in.be16();
  uint16_t length = x.in.be16();
  uint16_t refused = check_eeprom_range(address, length, read_capacity(x));
  if (refused != OK) return refused;
  x.out.bytes(eeprom_.data() + address, length);
  x.answer.payload_length = std::max<size_t>(x.answer.payload_length, length);
  return OK;
}

}  // namespace vantorsim::gen2
