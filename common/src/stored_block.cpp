/*
 * Checks and writes the checksum in a block's first two bytes, computed from byte 2 onward so that
 * it does not cover itself.
 */
#include "common/stored_block.h"

#include "common/bytes.h"
#include "common/crc.h"

namespace common {

bool stored_block_crc_valid(const uint8_t* block, size_t length) {
  // A length of exactly 2 passes only with both bytes zero, the CRC of no data.
  if (length < 2) return false;
  return load_be16(block) == crc16_arc(block + 2, length - 2);
}

bool stored_block_valid(const uint8_t* block, size_t length, uint16_t format) {
  if (length < 4 || load_be16(block + 2) != format) return false;
  return stored_block_crc_valid(block, length);
}

void stored_block_seal(uint8_t* block, size_t length) {
  if (length < 2) return;  // no room for a checksum
  store_be16(block, crc16_arc(block + 2, length - 2));
}

}  // namespace common
