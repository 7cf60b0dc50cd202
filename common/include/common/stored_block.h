// A stored block is an EEPROM block whose bytes 0-1 hold the big-endian
// CRC-16/ARC of the rest of the block and whose bytes 2-3 usually hold a
// big-endian format number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

// The format is tested before the CRC, so a block of another kind is refused
// without computing anything.  length includes bytes 0-1.
bool stored_block_valid(const uint8_t* block, size_t length, uint16_t format);

// The CRC alone, for callers that do not care about the format.
bool stored_block_crc_valid(const uint8_t* block, size_t length);

// Recomputes bytes 0-1 after the caller changed the block.
void stored_block_seal(uint8_t* block, size_t length);

}  // namespace common
