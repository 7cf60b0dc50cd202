// The device settings on the second generation.  The 48 V limit lives in the
// manufacturing block.  Newer firmware keeps the slew rates and differential
// inputs in a block of their own, old firmware only inside each output's
// pulse configuration, so the library mirrors them for every channel write.
#include <tkcmdset.h>

#include "blocks.h"
#include "gen2/gen2.h"
#include "state.h"

namespace vantorlib::gen2 {

namespace {

constexpr size_t kManufacturingLimit48VByte = 71;
constexpr size_t kExtendedSlewByte = 24;  // then slew 2, differential 1, differential 2

// A missing light head makes its output's pulse configuration unreadable
// but must not keep the other output's settings from being read or written.
bool acceptable(uint16_t status) { return status == 0 || status == TKLIGHT_NOT_PRESENT_ERR; }

uint8_t as_flag(uint8_t value) { return value != 0 ? 1 : 0; }

uint16_t get_legacy(uint8_t port, uint8_t* slew, uint8_t* differential) {
  LegacySettings& legacy = state().legacy;
  if (!legacy.loaded[0] && !legacy.loaded[1]) {
    for (uint8_t output = 1; output <= 2; ++output) {
      ChannelConfig ignored{};
      const uint16_t status = read_default(port, output, &ignored);
      if (!acceptable(status)) return status;
    }
  }
  slew[0] = legacy.slew[0];
  slew[1] = legacy.slew[1];
  differential[0] = legacy.differential[0];
  differential[1] = legacy.differential[1];
  return 0;
}

// Each output's active configuration carries the settings and is saved as
// its default.  The first real failure is reported even when the other
// output then succeeds.
uint16_t set_legacy(uint8_t port) {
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
    carry_settings(carried_settings(output), &record);
    if (!note(tkcmdset_set_pulse_config(port, output, &record))) continue;
    note(tkcmdset_save_pulse_config(port, output));
  }
  return first_failure != 0 ? first_failure : last;
}

}  // namespace

CarriedSettings carried_settings(uint8_t output) {
  const LegacySettings& legacy = state().legacy;
  return {legacy.slew[output - 1], legacy_firmware() ? legacy.differential : nullptr};
}

void learn_carried_settings(uint8_t output, const tkcmdset_pulse_config& record) {
  LegacySettings& legacy = state().legacy;
  const int index = output - 1;
  if (!legacy_firmware() || legacy.loaded[index]) return;
  legacy.slew[index] = slew_code_of(record);
  if (record.trigger_code == trigger_code::kInput1Differential) legacy.differential[0] = 1;
  if (record.trigger_code == trigger_code::kInput2Differential) legacy.differential[1] = 1;
  legacy.loaded[index] = 1;
}

uint16_t get_settings(uint8_t port, uint8_t* slew, uint8_t* differential, uint8_t* limit48V) {
  uint8_t manufacturing[blocks::kLargestLength] = {};
  uint16_t status = read_block(port, blocks::kManufacturing, manufacturing);
  if (status != 0) return status;
  if (legacy_firmware()) {
    status = get_legacy(port, slew, differential);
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
  *limit48V = manufacturing[kManufacturingLimit48VByte];
  return 0;
}

uint16_t set_settings(uint8_t port, const uint8_t* slew, uint8_t* differential, uint8_t limit48V) {
  LegacySettings& legacy = state().legacy;
  for (int i = 0; i < 2; ++i) {
    legacy.slew[i] = slew[i];
    legacy.differential[i] = as_flag(differential[i]);
  }
  uint8_t manufacturing[blocks::kLargestLength] = {};
  uint16_t status = read_block(port, blocks::kManufacturing, manufacturing);
  if (status != 0) return status;
  manufacturing[kManufacturingLimit48VByte] = limit48V;
  status = seal_and_write_block(port, blocks::kManufacturing, manufacturing);
  if (status != 0) return status;
  if (legacy_firmware()) return set_legacy(port);

  uint8_t extended[blocks::kLargestLength] = {};
  status = read_block(port, blocks::kExtendedSettings, extended);
  if (status != 0) return status;
  extended[kExtendedSlewByte] = slew[0];
  extended[kExtendedSlewByte + 1] = slew[1];
  extended[kExtendedSlewByte + 2] = differential[0];
  extended[kExtendedSlewByte + 3] = differential[1];
  return seal_and_write_block(port, blocks::kExtendedSettings, extended);
}

}  // namespace vantorlib::gen2
