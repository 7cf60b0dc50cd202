// Memory (a sparse 32-bit address space of its own) and EEPROM transfers.
#include <algorithm>
#include <cstring>

#include "gen2_controller.h"
#include "gen2_frames.h"
#include "gen2_status.h"

namespace vantorsim {

using gen2::Exchange;

namespace {

constexpr size_t kBlockHeader = 6;  // address (32 bits) and length (16 bits)

// Data bytes a block read can carry back: the table's 112 on TCP, the whole
// report on USB.
size_t read_capacity(const Exchange& x) {
  return x.usb() ? gen2::kUsbPayloadCapacity : x.answer.payload_length;
}

size_t write_capacity(const Exchange& x) { return x.request.payload_length - kBlockHeader; }

bool overlaps(size_t start, size_t length, size_t block_start, size_t block_length) {
  return start < block_start + block_length && block_start < start + length;
}

}  // namespace

uint16_t Gen2Controller::write_mem(Exchange& x) {
  uint32_t address = x.in.be32();
  memory_[address] = x.in.u8();
  return gen2::OK;
}

uint16_t Gen2Controller::read_mem(Exchange& x) {
  auto cell = memory_.find(x.in.be32());
  x.out.u8(cell == memory_.end() ? 0 : cell->second);
  return gen2::OK;
}

uint16_t Gen2Controller::write_mem_block(Exchange& x) {
  uint32_t address = x.in.be32();
  uint16_t length = x.in.be16();
  if (length == 0 || length > write_capacity(x)) return gen2::TKCMDSET_INVALID_LENGTH_ERR;
  if (uint64_t{address} + length > uint64_t{1} << 32) return gen2::TKMEM_INVALID_START_ADDR_ERR;
  for (uint32_t i = 0; i < length; ++i) memory_[address + i] = x.in.u8();
  return gen2::OK;
}

uint16_t Gen2Controller::read_mem_block(Exchange& x) {
  uint32_t address = x.in.be32();
  uint16_t length = x.in.be16();
  if (length == 0 || length > read_capacity(x)) return gen2::TKCMDSET_INVALID_LENGTH_ERR;
  if (uint64_t{address} + length > uint64_t{1} << 32) return gen2::TKMEM_INVALID_START_ADDR_ERR;
  for (uint32_t i = 0; i < length; ++i) {
    auto cell = memory_.find(address + i);
    x.out.u8(cell == memory_.end() ? 0 : cell->second);
  }
  x.answer.payload_length = std::max<size_t>(x.answer.payload_length, length);
  return gen2::OK;
}

uint16_t Gen2Controller::check_eeprom_range(uint16_t address, size_t length,
                                            size_t capacity) const {
  if (address >= kGen2EepromSize || address + length > kGen2EepromSize) {
    return gen2::TKCMDSET_EEMEM_ADDR_ERR;
  }
  if (length == 0 || length > capacity) return gen2::TKCMDSET_INVALID_LENGTH_ERR;
  // A light head's blocks live in the head itself: without the head there
  // is nothing to answer on the bus.
  for (size_t type = 0; type < gen2::kLightHeadTypes; ++type) {
    if (!output(gen2::light_head_output(type)).head_attached &&
        overlaps(address, length, gen2::kLightHeadBlocks[type], gen2::kBlockLength)) {
      return absent_code;
    }
  }
  return gen2::OK;
}

uint16_t Gen2Controller::write_eemem_block(Exchange& x) {
  x.in.skip(2);  // the address's upper half, which the EEPROM does not decode
  uint16_t address = x.in.be16();
  uint16_t length = x.in.be16();
  uint16_t refused = check_eeprom_range(address, length, write_capacity(x));
  if (refused != gen2::OK) return refused;
  x.in.bytes(eeprom_.data() + address, length);
  return gen2::persisted(eeprom_.persist());
}

uint16_t Gen2Controller::read_eemem_block(Exchange& x) {
  x.in.skip(2);
  uint16_t address = x.in.be16();
  uint16_t length = x.in.be16();
  uint16_t refused = check_eeprom_range(address, length, read_capacity(x));
  if (refused != gen2::OK) return refused;
  x.out.bytes(eeprom_.data() + address, length);
  x.answer.payload_length = std::max<size_t>(x.answer.payload_length, length);
  return gen2::OK;
}

}  // namespace vantorsim
