// Conversions between the client's ChannelConfig and what each generation
// stores: the second generation's pulse configuration record and default
// block entry, the first generation's channel block entry and trigger maps.
// Pure functions; the drivers do the talking.
#pragma once

#include <cstdint>

#include <tkcmdset.h>

#include "vantorlib.h"

namespace vantorlib {

// ---- Second generation ---------------------------------------------------

namespace trigger_code {
constexpr uint8_t kNone = 0;
constexpr uint8_t kInput1 = 1;
constexpr uint8_t kInput1Differential = 4;
constexpr uint8_t kInput2 = 5;
constexpr uint8_t kInput2Differential = 6;
constexpr uint8_t kInternal = 7;
// With record mode 1: the constant low-level output used to align optics.
constexpr uint8_t kAlignment = 200;
}  // namespace trigger_code

// Bit 0 set and the fastest slew rate, before the output's own slew is put in.
constexpr uint8_t kDefaultOptionBits = 0x61;
constexpr uint8_t kSlewShift = 5;
constexpr uint8_t kSlewMask = 0x03 << kSlewShift;

// Device settings that travel in an output's record: its slew rate always,
// each trigger input's differential mode (two flags) only where old firmware
// keeps it there, otherwise null.
struct CarriedSettings {
  uint8_t slew;
  const uint8_t* differential;
};

// The record as it is written.
tkcmdset_pulse_config to_pulse_record(const ChannelConfig& config, const CarriedSettings& carried);
// The record of the configuration alone, with the fastest slew rate.
tkcmdset_pulse_config to_pulse_record(const ChannelConfig& config);
ChannelConfig from_pulse_record(const tkcmdset_pulse_config& record);

// Puts the settings into a record read from the controller, keeping the rest.
void carry_settings(const CarriedSettings& carried, tkcmdset_pulse_config* record);

uint8_t slew_code_of(const tkcmdset_pulse_config& record);
void set_slew_code(tkcmdset_pulse_config* record, uint8_t slew);

// Makes the input trigger codes say whether each input is differential.
uint8_t adjust_trigger_code(uint8_t code, bool input1_differential, bool input2_differential);

// The entry of one output in the second generation's default block: the
// record's first 28 bytes as the firmware stores them.
constexpr size_t kDefaultEntryBytes = 28;
void encode_default_entry(const tkcmdset_pulse_config& record, uint8_t* entry);

// ---- First generation ----------------------------------------------------

constexpr size_t kGen1EntryBytes = 40;
constexpr size_t kGen1SlewOffset = 3;

// The controller's codes for ChannelConfig modes 0 to 3.
bool gen1_mode_code(uint8_t mode, uint8_t* code);
bool gen1_mode_from_code(uint8_t code, uint8_t* mode);

// The first generation knows a pulse train by its repeat count.
ChannelConfig normalise_gen1_mode(const ChannelConfig& config);

// The entry keeps its slew byte and every byte this does not set.
void encode_gen1_entry(const ChannelConfig& config, uint8_t* entry);
ChannelConfig decode_gen1_entry(const uint8_t* entry);

// Which outputs each trigger input fires, for outputs that react to
// triggers (pulsed and pulse train); index 0 is input 1.
struct TriggerMaps {
  uint8_t mask[2] = {0, 0};
  uint8_t edge[2] = {0, 0};
};
TriggerMaps build_trigger_maps(const ChannelConfig pair[2]);

}  // namespace vantorlib
