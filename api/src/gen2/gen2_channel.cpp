// One output's pulse configuration on the second generation: a record the
// controller keeps active, saves as its default, and restores from it.
#include <tkcmdset.h>

#include "blocks.h"
#include "channel_convert.h"
#include "gen2/gen2.h"

namespace vantorlib::gen2 {

namespace {

constexpr size_t kDefaultEntriesOffset = 6;
constexpr size_t kDefaultEntryStride = 61;

tkcmdset_pulse_config record_for_write(uint8_t output, const ChannelConfig& config) {
  return to_pulse_record(config, carried_settings(output));
}

}  // namespace

uint16_t read_active(uint8_t port, uint8_t output, ChannelConfig* record) {
  tkcmdset_pulse_config active{};
  const uint16_t status = tkcmdset_get_pulse_config(port, output, &active);
  if (status == 0) *record = from_pulse_record(active);
  return status;
}

// The controller has no read of its stored default: make it active for a
// moment and put the active configuration back.
uint16_t read_default(uint8_t port, uint8_t output, ChannelConfig* record) {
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
  learn_carried_settings(output, stored);
  return put_back;
}

uint16_t write_active(uint8_t port, uint8_t output, uint8_t which, const ChannelConfig pair[2]) {
  tkcmdset_pulse_config record = record_for_write(output, pair[output - 1]);
  const uint16_t status = tkcmdset_set_pulse_config(port, output, &record);
  if (status != 0 || (which & API_CONFIG_DEFAULT) == 0) return status;
  return tkcmdset_save_pulse_config(port, output);
}

// Rewrites the output's entry of the default block; the active
// configuration is not touched.
uint16_t write_default(uint8_t port, uint8_t output, const ChannelConfig pair[2]) {
  const tkcmdset_pulse_config record = record_for_write(output, pair[output - 1]);
  uint8_t block[blocks::kLargestLength] = {};
  const uint16_t status = read_block(port, blocks::kDefaultChannels, block);
  if (status != 0) return status;
  encode_default_entry(record, block + kDefaultEntriesOffset +
                                   kDefaultEntryStride * static_cast<size_t>(output - 1));
  return seal_and_write_block(port, blocks::kDefaultChannels, block);
}

uint16_t write_active_unchecked(uint8_t port, uint8_t output, const ChannelConfig& config) {
  tkcmdset_pulse_config record = record_for_write(output, config);
  return tkcmdset_set_pulse_config(port, output, &record);
}

// Makes the new configuration active long enough to save it as the default,
// then puts the active one back.
uint16_t write_default_unchecked(uint8_t port, uint8_t output, const ChannelConfig& config) {
  tkcmdset_pulse_config record = record_for_write(output, config);
  tkcmdset_pulse_config previous{};
  uint16_t status = tkcmdset_get_pulse_config(port, output, &previous);
  if (status == 0) status = tkcmdset_set_pulse_config(port, output, &record);
  if (status == 0) status = tkcmdset_save_pulse_config(port, output);
  if (status == 0) status = tkcmdset_set_pulse_config(port, output, &previous);
  return status;
}

}  // namespace vantorlib::gen2
