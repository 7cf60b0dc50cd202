// The five device-wide settings: slew rate of each output, differential mode
// of each trigger input, the 48 V limit.  Where they live depends on the
// generation and, on the second, on the firmware revision.
#include <tkcmdset.h>

#include "blocks.h"
#include "channel_config.h"
#include "state.h"
#include "vantorlib.h"

namespace vantorlib {

namespace {

constexpr size_t kLimit48VByte = 71;      // manufacturing / first-generation configuration block
constexpr uint8_t kGen1Limit48VBit = 0x01;
constexpr size_t kExtendedSlewByte = 24;  // then slew 2, differential 1, differential 2
constexpr size_t kGen1SlewBytes[2] = {99, 139};
constexpr size_t kGen1DifferentialByte = 22;

// A missing light head makes its output's pulse configuration unreadable
// but must not keep the other output's settings from being read or written.
bool acceptable(uint16_t status) { return status == 0 || status == TKLIGHT_NOT_PRESENT_ERR; }

uint8_t as_flag(uint8_t value) { return value != 0 ? 1 : 0; }

uint16_t gen1_get(uint8_t port, uint8_t* slew, uint8_t* differential, uint8_t* limit48V) {
  uint8_t channels[blocks::kLargestLength] = {};
  if (read_block(port, blocks::kGen1Channels, channels) == 0 &&
      block_valid(blocks::kGen1Channels, channels)) {
    slew[0] = channels[kGen1SlewBytes[0]];
    slew[1] = channels[kGen1SlewBytes[1]];
    differential[0] = channels[kGen1DifferentialByte] & 0x01;
    differential[1] = (channels[kGen1DifferentialByte] >> 1) & 0x01;
  }
  uint8_t configuration[blocks::kLargestLength] = {};
  const uint16_t status = read_block(port, blocks::kGen1Configuration, configuration);
  if (status != 0) return status;
  if (block_valid(blocks::kGen1Configuration, configuration) &&
      (configuration[kLimit48VByte] & kGen1Limit48VBit)) {
    *limit48V = 1;
  }
  return 0;
}

// A block that fails its check is not rewritten: sealing it would make a
// damaged block look valid.  The caller is told that nothing was stored.
uint16_t gen1_set(uint8_t port, const uint8_t* slew, uint8_t* differential, uint8_t limit48V) {
  uint8_t channels[blocks::kLargestLength] = {};
  uint16_t status = read_block(port, blocks::kGen1Channels, channels);
  if (status != 0) return status;
  if (!block_valid(blocks::kGen1Channels, channels)) return API_INVALID_CONFIG_CRC_ERR;
  channels[kGen1SlewBytes[0]] = slew[0];
  channels[kGen1SlewBytes[1]] = slew[1];
  differential[0] = as_flag(differential[0]);
  differential[1] = as_flag(differential[1]);
  channels[kGen1DifferentialByte] = static_cast<uint8_t>(differential[0] + 2 * differential[1]);
  status = seal_and_write_block(port, blocks::kGen1Channels, channels);
  if (status != 0) return status;

  uint8_t configuration[blocks::kLargestLength] = {};
  status = read_block(port, blocks::kGen1Configuration, configuration);
  if (status != 0) return status;
  if (!block_valid(blocks::kGen1Configuration, configuration)) return API_INVALID_CONFIG_CRC_ERR;
  uint8_t& limit = configuration[kLimit48VByte];
  limit = static_cast<uint8_t>(limit48V ? (limit | kGen1Limit48VBit) : (limit & ~kGen1Limit48VBit));
  return seal_and_write_block(port, blocks::kGen1Configuration, configuration);
}

uint16_t gen2_get_legacy(uint8_t port, uint8_t* slew, uint8_t* differential) {
  LegacySettings& legacy = state().legacy;
  if (!legacy.loaded[0] && !legacy.loaded[1]) {
    for (uint8_t output = 1; output <= 2; ++output) {
      ChannelConfig ignored{};
      const uint16_t status = read_channel_config(port, output, API_CONFIG_DEFAULT, &ignored);
      if (!acceptable(status)) return status;
    }
  }
  slew[0] = legacy.slew[0];
  slew[1] = legacy.slew[1];
  differential[0] = legacy.differential[0];
  differential[1] = legacy.differential[1];
  return 0;
}

uint16_t gen2_get(uint8_t port, uint8_t* slew, uint8_t* differential, uint8_t* limit48V) {
  uint8_t manufacturing[blocks::kLargestLength] = {};
  uint16_t status = read_block(port, blocks::kManufacturing, manufacturing);
  if (status != 0) return status;
  if (legacy_firmware()) {
    status = gen2_get_legacy(port, slew, differential);
    if (status != 0) return status;
  } else {
    uint8_t extended[blocks::kLargestLength] = {};
    status = read_block(port, blocks::kExtendedSettings, extended);
    if (status != 0) return status;
    slew[0] = extended[kExtendedSlewByte];
    slew[1] = extended[kExtendedSlewByte + 1];
    differential[0] = extended[kExtendedSlewByte + 2];
    differential[1] = extended[kExtendedSlewByte + 3];
  }
  *limit48V = manufacturing[kLimit48VByte];
  return 0;
}

// Old firmware: each output's active configuration carries the settings and
// is saved as its default.  The first real failure is reported even when
// the other output then succeeds.
uint16_t gen2_set_legacy(uint8_t port) {
  uint16_t first_failure = 0;
  uint16_t last = 0;
  auto note = [&](uint16_t status) {
    last = status;
    if (first_failure == 0 && !acceptable(status)) first_failure = status;
    return acceptable(status);
  };
  for (uint8_t output = 1; output <= 2; ++output) {
    tkcmdset_pulse_config record{};
    if (!note(tkcmdset_get_pulse_config(port, output, &record))) continue;
    apply_legacy_settings(output, &record);
    if (!note(tkcmdset_set_pulse_config(port, output, &record))) continue;
    note(tkcmdset_save_pulse_config(port, output));
  }
  return first_failure != 0 ? first_failure : last;
}

uint16_t gen2_set(uint8_t port, const uint8_t* slew, const uint8_t* differential,
                  uint8_t limit48V) {
  LegacySettings& legacy = state().legacy;
  for (int i = 0; i < 2; ++i) {
    legacy.slew[i] = slew[i];
    legacy.differential[i] = as_flag(differential[i]);
  }
  uint8_t manufacturing[blocks::kLargestLength] = {};
  uint16_t status = read_block(port, blocks::kManufacturing, manufacturing);
  if (status != 0) return status;
  manufacturing[kLimit48VByte] = limit48V;
  status = seal_and_write_block(port, blocks::kManufacturing, manufacturing);
  if (status != 0) return status;
  if (legacy_firmware()) return gen2_set_legacy(port);

  uint8_t extended[blocks::kLargestLength] = {};
  status = read_block(port, blocks::kExtendedSettings, extended);
  if (status != 0) return status;
  extended[kExtendedSlewByte] = slew[0];
  extended[kExtendedSlewByte + 1] = slew[1];
  extended[kExtendedSlewByte + 2] = differential[0];
  extended[kExtendedSlewByte + 3] = differential[1];
  return seal_and_write_block(port, blocks::kExtendedSettings, extended);
}

}  // namespace

}  // namespace vantorlib

extern "C" {

VANTORLIB_API uint16_t api_get_configuration(uint8_t port, uint8_t* slew,
                                             uint8_t* differential, uint8_t* limit48V,
                                             uint8_t* spare) {
  using namespace vantorlib;
  if (slew == nullptr || differential == nullptr || limit48V == nullptr || spare == nullptr) {
    return TKCMDSET_INVALID_PARAM_ERR;
  }
  *limit48V = 0;
  *spare = 0;
  return is_first_generation(port) ? gen1_get(port, slew, differential, limit48V)
                                   : gen2_get(port, slew, differential, limit48V);
}

VANTORLIB_API uint16_t api_set_configuration(uint8_t port, const uint8_t* slew,
                                             uint8_t* differential, uint8_t limit48V,
                                             uint8_t /*spare*/) {
  using namespace vantorlib;
  if (slew == nullptr || differential == nullptr) return TKCMDSET_INVALID_PARAM_ERR;
  return is_first_generation(port) ? gen1_set(port, slew, differential, limit48V)
                                   : gen2_set(port, slew, differential, limit48V);
}

}  // extern "C"
