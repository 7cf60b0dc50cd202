/*
 * Moves whole stored blocks between a caller's buffer and the controller, taking address and
 * length from the layout and leaving the transfer to the port's driver.
 */
#include "blocks.h"

#include <common/stored_block.h>

#include "driver.h"

namespace vantorlib {

uint16_t read_block(uint8_t port, const BlockLayout& layout, uint8_t* block) {
  return driver_for(port).read_eemem_block(port, layout.address, block, layout.length);
}

// The CRC is put into the caller's buffer, so block changes even when the write fails.
uint16_t seal_and_write_block(uint8_t port, const BlockLayout& layout, uint8_t* block) {
  common::stored_block_seal(block, layout.length);
  return driver_for(port).write_eemem_block(port, layout.address, block, layout.length);
}

bool block_valid(const BlockLayout& layout, const uint8_t* block) {
  return layout.format == 0 ? common::stored_block_crc_valid(block, layout.length)
                            : common::stored_block_valid(block, layout.length, layout.format);
}

}  // namespace vantorlib
