// Stored blocks as they come back from a controller's EEPROM, of any length:
// the check must never read outside the block, a sealed block must pass it
// under its own format number, and a block passing the check must also pass
// the checksum-only check.
#include <cstdlib>
#include <vector>

#include "common/bytes.h"
#include "common/stored_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint16_t format = common::load_be16(data);
  std::vector<uint8_t> block(data + 2, data + size);  // exactly as long as the block

  if (common::stored_block_valid(block.data(), block.size(), format) &&
      !common::stored_block_crc_valid(block.data(), block.size())) {
    std::abort();
  }
  common::stored_block_seal(block.data(), block.size());
  if (block.size() >= 2 && !common::stored_block_crc_valid(block.data(), block.size())) {
    std::abort();
  }
  if (block.size() >= 4 && !common::stored_block_valid(block.data(), block.size(),
                                                       common::load_be16(block.data() + 2))) {
    std::abort();
  }
  return 0;
}
