// The device settings on the first generation: slew rates and differential
// inputs in the channel block, the 48 V limit in the configuration block.
#include <tkcmdset.h>

#include "blocks.h"
#include "gen1/gen1.h"

namespace vantorlib::gen1 {

namespace {

constexpr size_t kConfigurationLimit48VByte = 71;
constexpr uint8_t kLimit48VBit = 0x01;
constexpr size_t kSlewBytes[2] = {99, 139};
constexpr size_t kDifferentialByte = 22;

uint8_t as_flag(uint8_t value) { return value != 0 ? 1 : 0; }

}  // namespace

uint16_t get_settings(uint8_t port, uint8_t* slew, uint8_t* differential, uint8_t* limit48V) {
  uint8_t channels[blocks::kLargestLength] = {};
  if (read_block(port, blocks::kGen1Channels, channels) == 0 &&
      block_valid(blocks::kGen1Channels, channels)) {
    slew[0] = channels[kSlewBytes[0]];
    slew[1] = channels[kSlewBytes[1]];
    differential[0] = channels[kDifferentialByte] & 0x01;
    differential[1] = (channels[kDifferentialByte] >> 1) & 0x01;
  }
  uint8_t configuration[blocks::kLargestLength] = {};
  const uint16_t status = read_block(port, blocks::kGen1Configuration, configuration);
  if (status != 0) return status;
  if (block_valid(blocks::kGen1Configuration, configuration) &&
      (configuration[kConfigurationLimit48VByte] & kLimit48VBit)) {
    *limit48V = 1;
  }
  return 0;
}

// A block that fails its check is not rewritten: sealing it would make a
// damaged block look valid.  The caller is told that nothing was stored.
uint16_t set_settings(uint8_t port, const uint8_t* slew, uint8_t* differential, uint8_t limit48V) {
  uint8_t channels[blocks::kLargestLength] = {};
  uint16_t status = read_block(port, blocks::kGen1Channels, channels);
  if (status != 0) return status;
  if (!block_valid(blocks::kGen1Channels, channels)) return API_INVALID_CONFIG_CRC_ERR;
  channels[kSlewBytes[0]] = slew[0];
  channels[kSlewBytes[1]] = slew[1];
  differential[0] = as_flag(differential[0]);
  differential[1] = as_flag(differential[1]);
  channels[kDifferentialByte] = static_cast<uint8_t>(differential[0] + 2 * differential[1]);
  status = seal_and_write_block(port, blocks::kGen1Channels, channels);
  if (status != 0) return status;

  uint8_t configuration[blocks::kLargestLength] = {};
  status = read_block(port, blocks::kGen1Configuration, configuration);
  if (status != 0) return status;
  if (!block_valid(blocks::kGen1Configuration, configuration)) return API_INVALID_CONFIG_CRC_ERR;
  uint8_t& limit = configuration[kConfigurationLimit48VByte];
  limit = static_cast<uint8_t>(limit48V ? (limit | kLimit48VBit) : (limit & ~kLimit48VBit));
  return seal_and_write_block(port, blocks::kGen1Configuration, configuration);
}

}  // namespace vantorlib::gen1
