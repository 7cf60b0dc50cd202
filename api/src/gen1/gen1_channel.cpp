// One output's configuration on the first generation: its active settings
// live behind separate pulse, repeat, trigger-map and special commands, its
// defaults in the channel block.  Every write takes the configuration with
// its mode normalised, as the controller knows a pulse train by its count.
#include <kdx8.h>
#include <tkcmdset.h>

#include "blocks.h"
#include "channel_convert.h"
#include "gen1/gen1.h"

namespace vantorlib::gen1 {

namespace {

namespace special {
constexpr uint16_t kModeCode = 113;
constexpr uint16_t kContinuous = 114;
constexpr uint16_t kInternalTrigger = 2326;
}  // namespace special

// Value of the internal-trigger special that puts an output on it.
constexpr uint32_t kTestRate = 10;
constexpr size_t kChannelEntriesOffset = 96;

uint32_t output_selector(uint8_t output, uint32_t low) { return uint32_t{output} * 256u + low; }

size_t entry_offset(uint8_t output) {
  return kChannelEntriesOffset + kGen1EntryBytes * static_cast<size_t>(output - 1);
}

uint16_t read_trigger_source(uint8_t port, uint8_t output, ChannelConfig* config) {
  const uint8_t output_bit = static_cast<uint8_t>(1u << (output - 1));
  for (uint8_t input = 1; input <= 2; ++input) {
    uint8_t mask = 0;
    uint8_t edge = 0;
    const uint16_t status = kdx8_get_trigger_map(port, input, &mask, &edge);
    if (status != 0) return status;
    if (mask & output_bit) {
      config->input = input;
      config->trigger = edge;
      return 0;
    }
  }
  return 0;
}

uint16_t read_active_fields(uint8_t port, uint8_t output, ChannelConfig* config) {
  uint32_t mode_value = 0;
  const uint16_t special_status = kdx8_special(port, special::kModeCode, output, &mode_value);
  if (!gen1_mode_from_code(static_cast<uint8_t>(mode_value), &config->mode)) {
    return API_INVALID_CONFIG_TYPE_ERR;
  }
  if (special_status != 0) return special_status;
  uint16_t status =
      kdx8_get_pulse(port, output, &config->pulseWidth, &config->pulseDelay, &config->current);
  if (status != 0) return status;
  uint16_t count = 0;
  status = kdx8_get_repeat(port, output, &config->offTime, &count);
  if (status != 0) return status;
  config->repeat = count;
  return read_trigger_source(port, output, config);
}

uint16_t write_active_fields(uint8_t port, uint8_t output, const ChannelConfig& config) {
  uint32_t scratch = 0;
  uint16_t status = kdx8_special(port, special::kInternalTrigger, 0, &scratch);
  if (status != 0) return status;
  switch (config.mode) {
    case API_MODE_TEST:
      status = kdx8_set_pulse(port, output, config.pulseWidth, 0, config.current);
      if (status != 0) return status;
      return kdx8_special(port, special::kInternalTrigger, output_selector(output, kTestRate),
                          &scratch);
    case API_MODE_PULSED:
    case API_MODE_TRAIN:
    case API_MODE_CONTINUOUS:
      status = kdx8_set_pulse(port, output, config.pulseWidth, config.pulseDelay, config.current);
      if (status != 0) return status;
      if (config.mode == API_MODE_CONTINUOUS) {
        return kdx8_special(port, special::kContinuous, output_selector(output, 1), &scratch);
      }
      if (config.mode == API_MODE_TRAIN) {
        return kdx8_set_repeat(port, output, config.offTime, static_cast<uint16_t>(config.repeat));
      }
      return 0;
    default: return 0;
  }
}

uint16_t write_default_entry(uint8_t port, uint8_t output, const ChannelConfig& config) {
  uint8_t block[blocks::kLargestLength] = {};
  const uint16_t status = read_block(port, blocks::kGen1Channels, block);
  if (status != 0) return status;
  encode_gen1_entry(config, block + entry_offset(output));
  return seal_and_write_block(port, blocks::kGen1Channels, block);
}

// Trigger maps follow the outputs: rebuilt from both outputs' settings.
// Statuses are not reported: the write itself succeeded.
void rebuild_trigger_maps(uint8_t port, const ChannelConfig pair[2]) {
  kdx8_set_trigger_map(port, 1, 0, 0);
  kdx8_set_trigger_map(port, 2, 0, 0);
  const TriggerMaps maps = build_trigger_maps(pair);
  kdx8_set_trigger_map(port, 1, maps.mask[0], maps.edge[0]);
  kdx8_set_trigger_map(port, 2, maps.mask[1], maps.edge[1]);
}

// After a default write, every output whose settings say test mode goes on
// the internal trigger again.
void restart_test_outputs(uint8_t port, const ChannelConfig pair[2]) {
  for (uint8_t output = 1; output <= 2; ++output) {
    if (pair[output - 1].mode != API_MODE_TEST) continue;
    uint32_t scratch = 0;
    kdx8_special(port, special::kInternalTrigger, output_selector(output, kTestRate), &scratch);
  }
}

}  // namespace

uint16_t read_default(uint8_t port, uint8_t output, ChannelConfig* record) {
  uint8_t block[blocks::kLargestLength] = {};
  const uint16_t status = read_block(port, blocks::kGen1Channels, block);
  if (status != 0) return status;
  if (!block_valid(blocks::kGen1Channels, block)) return API_INVALID_CONFIG_CRC_ERR;
  *record = decode_gen1_entry(block + entry_offset(output));
  return 0;
}

// Fills record with what was read, also when a command fails part-way.
uint16_t read_active(uint8_t port, uint8_t output, ChannelConfig* record) {
  ChannelConfig config{};
  const uint16_t status = read_active_fields(port, output, &config);
  *record = config;
  return status;
}

// A write of both bits changes only the active settings.
uint16_t write_active(uint8_t port, uint8_t output, uint8_t /*which*/,
                      const ChannelConfig pair[2]) {
  const uint16_t status = write_active_fields(port, output, normalise_gen1_mode(pair[output - 1]));
  if (status == 0) rebuild_trigger_maps(port, pair);
  return status;
}

uint16_t write_default(uint8_t port, uint8_t output, const ChannelConfig pair[2]) {
  const uint16_t status = write_default_entry(port, output, normalise_gen1_mode(pair[output - 1]));
  restart_test_outputs(port, pair);
  return status;
}

uint16_t write_active_unchecked(uint8_t port, uint8_t output, const ChannelConfig& config) {
  return write_active_fields(port, output, normalise_gen1_mode(config));
}

uint16_t write_default_unchecked(uint8_t port, uint8_t output, const ChannelConfig& config) {
  return write_default_entry(port, output, normalise_gen1_mode(config));
}

}  // namespace vantorlib::gen1
