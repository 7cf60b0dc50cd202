// One output's configuration on either generation.  The second generation's
// paths live here; the first generation's in gen1_channel.cpp.
#include "channel_config.h"

#include "blocks.h"
#include "channel_convert.h"
#include "gen1_channel.h"
#include "outputs.h"
#include "pump.h"
#include "state.h"

namespace vantorlib {

namespace {

// Long enough for the controller to settle after a refused write before the
// previous configuration goes back.
constexpr uint32_t kRollbackDelayMs = 2000;

constexpr size_t kDefaultEntriesOffset = 6;
constexpr size_t kDefaultEntryStride = 61;

constexpr uint8_t kConfigBits = API_CONFIG_DEFAULT | API_CONFIG_ACTIVE;

// Old firmware shows its slew rate and differential inputs only in the
// pulse configurations; the first default read of each output learns them.
void learn_legacy_settings(uint8_t output, const tkcmdset_pulse_config& record) {
  LegacySettings& legacy = state().legacy;
  const int index = output - 1;
  if (!legacy_firmware() || legacy.loaded[index]) return;
  legacy.slew[index] = slew_code_of(record);
  if (record.trigger_code == trigger_code::kInput1Differential) legacy.differential[0] = 1;
  if (record.trigger_code == trigger_code::kInput2Differential) legacy.differential[1] = 1;
  legacy.loaded[index] = 1;
}

uint16_t gen2_read_active(uint8_t port, uint8_t output, ChannelConfig* record) {
  tkcmdset_pulse_config active{};
  const uint16_t status = tkcmdset_get_pulse_config(port, output, &active);
  if (status == 0) *record = from_pulse_record(active);
  return status;
}

// The controller has no read of its stored default: make it active for a
// moment and put the active configuration back.
uint16_t gen2_read_default(uint8_t port, uint8_t output, ChannelConfig* record) {
  tkcmdset_pulse_config saved{};
  uint16_t status = tkcmdset_get_pulse_config(port, output, &saved);
  if (status != 0) return status;
  status = tkcmdset_restore_default_config(port, output);
  if (status != 0) return status;
  tkcmdset_pulse_config stored{};
  status = tkcmdset_get_pulse_config(port, output, &stored);
  // Attempted whatever the read gave: the output must not be left running
  // its default.
  const uint16_t put_back = tkcmdset_set_pulse_config(port, output, &saved);
  if (status != 0) return status;
  *record = from_pulse_record(stored);
  learn_legacy_settings(output, stored);
  return put_back;
}

uint16_t write_active_entry(uint8_t port, uint8_t output, uint8_t which,
                            const ChannelConfig pair[2]) {
  const ChannelConfig& config = pair[output - 1];
  if (is_first_generation(port)) {
    const uint16_t status = gen1_write_active(port, output, normalise_gen1_mode(config));
    if (status == 0) gen1_rebuild_trigger_maps(port, pair);
    return status;
  }
  tkcmdset_pulse_config record = pulse_record_for_write(output, config);
  uint16_t status = tkcmdset_set_pulse_config(port, output, &record);
  if (status == 0 && (which & API_CONFIG_DEFAULT)) {
    status = tkcmdset_save_pulse_config(port, output);
  }
  return status;
}

uint16_t read_pair(uint8_t port, uint8_t which, ChannelConfig pair[2]) {
  for (uint8_t output = 1; output <= 2; ++output) {
    const uint16_t status = read_channel_config(port, output, which, &pair[output - 1]);
    if (status != 0) return status;
  }
  return 0;
}

uint16_t checked_active_write(uint8_t port, uint8_t output, uint8_t which,
                              const ChannelConfig& config) {
  ChannelConfig pair[2] = {};
  const uint16_t read_status = read_pair(port, API_CONFIG_ACTIVE, pair);
  if (read_status != 0) return read_status;
  const ChannelConfig previous = pair[output - 1];
  pair[output - 1] = config;
  const uint16_t status = write_active_entry(port, output, which, pair);
  if (status == 0) return 0;
  pump_delay(kRollbackDelayMs);
  pair[output - 1] = previous;
  write_active_entry(port, output, which, pair);
  return status;
}

uint16_t gen2_write_default_block(uint8_t port, uint8_t output, const ChannelConfig& config) {
  const tkcmdset_pulse_config record = pulse_record_for_write(output, config);
  uint8_t block[blocks::kLargestLength] = {};
  const uint16_t status = read_block(port, blocks::kDefaultChannels, block);
  if (status != 0) return status;
  encode_default_entry(record, block + kDefaultEntriesOffset +
                                   kDefaultEntryStride * static_cast<size_t>(output - 1));
  return seal_and_write_block(port, blocks::kDefaultChannels, block);
}

uint16_t checked_default_write(uint8_t port, uint8_t output, const ChannelConfig& config) {
  ChannelConfig pair[2] = {};
  const uint16_t read_status = read_pair(port, API_CONFIG_DEFAULT, pair);
  if (read_status != 0) return read_status;
  pair[output - 1] = config;
  if (!is_first_generation(port)) return gen2_write_default_block(port, output, config);
  const uint16_t status = gen1_write_default(port, output, normalise_gen1_mode(config));
  gen1_restart_test_outputs(port, pair);
  return status;
}

// Makes the new configuration active long enough to save it as the default,
// then puts the active one back.
uint16_t gen2_unchecked_default_write(uint8_t port, uint8_t output, const ChannelConfig& config) {
  tkcmdset_pulse_config record = pulse_record_for_write(output, config);
  tkcmdset_pulse_config previous{};
  uint16_t status = tkcmdset_get_pulse_config(port, output, &previous);
  if (status == 0) status = tkcmdset_set_pulse_config(port, output, &record);
  if (status == 0) status = tkcmdset_save_pulse_config(port, output);
  if (status == 0) status = tkcmdset_set_pulse_config(port, output, &previous);
  return status;
}

uint16_t unchecked_write(uint8_t port, uint8_t output, uint8_t which,
                         const ChannelConfig& config) {
  const bool first = is_first_generation(port);
  if (which & API_CONFIG_DEFAULT) {
    const uint16_t status = first ? gen1_write_default(port, output, normalise_gen1_mode(config))
                                  : gen2_unchecked_default_write(port, output, config);
    if (status != 0) return status;
  }
  if (which & API_CONFIG_ACTIVE) {
    if (first) return gen1_write_active(port, output, normalise_gen1_mode(config));
    tkcmdset_pulse_config record = pulse_record_for_write(output, config);
    return tkcmdset_set_pulse_config(port, output, &record);
  }
  return 0;
}

uint16_t check_write_arguments(uint8_t output, uint8_t which, const ChannelConfig* record) {
  if (!valid_output(output)) return API_INVALID_CHAN_ERR;
  if ((which & kConfigBits) == 0) return API_INVALID_CONFIG_TYPE_ERR;
  if (record == nullptr) return TKCMDSET_INVALID_PARAM_ERR;
  return 0;
}

}  // namespace

void apply_legacy_settings(uint8_t output, tkcmdset_pulse_config* record) {
  const LegacySettings& legacy = state().legacy;
  set_slew_code(record, legacy.slew[output - 1]);
  if (legacy_firmware()) {
    record->trigger_code = adjust_trigger_code(record->trigger_code, legacy.differential[0] != 0,
                                               legacy.differential[1] != 0);
  }
}

tkcmdset_pulse_config pulse_record_for_write(uint8_t output, const ChannelConfig& config) {
  tkcmdset_pulse_config record = to_pulse_record(config);
  apply_legacy_settings(output, &record);
  return record;
}

uint16_t read_channel_config(uint8_t port, uint8_t output, uint8_t which, ChannelConfig* record) {
  const bool active = which == API_CONFIG_ACTIVE;
  if (is_first_generation(port)) {
    return active ? gen1_read_active(port, output, record)
                  : gen1_read_default(port, output, record);
  }
  return active ? gen2_read_active(port, output, record) : gen2_read_default(port, output, record);
}

}  // namespace vantorlib

extern "C" {

VANTORLIB_API uint16_t api_get_channel_config(uint8_t port, uint8_t output, uint8_t which,
                                              ChannelConfig* record) {
  using namespace vantorlib;
  if (!valid_output(output)) return API_INVALID_CHAN_ERR;
  if (which != API_CONFIG_DEFAULT && which != API_CONFIG_ACTIVE) return API_INVALID_CONFIG_TYPE_ERR;
  if (record == nullptr) return TKCMDSET_INVALID_PARAM_ERR;
  return read_channel_config(port, output, which, record);
}

VANTORLIB_API uint16_t api_set_channel_config(uint8_t port, uint8_t output, uint8_t which,
                                              const ChannelConfig* record) {
  using namespace vantorlib;
  const uint16_t invalid = check_write_arguments(output, which, record);
  if (invalid != 0) return invalid;
  if (which & API_CONFIG_ACTIVE) return checked_active_write(port, output, which, *record);
  return checked_default_write(port, output, *record);
}

VANTORLIB_API uint16_t api_set_channel_config_nochecks(uint8_t port, uint8_t output,
                                                       uint8_t which,
                                                       const ChannelConfig* record) {
  using namespace vantorlib;
  const uint16_t invalid = check_write_arguments(output, which, record);
  if (invalid != 0) return invalid;
  return unchecked_write(port, output, which, *record);
}

}  // extern "C"
