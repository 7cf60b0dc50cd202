/*
 * Translates a ChannelConfig into what each controller generation stores, and back. For the second
 * generation a configuration becomes a pulse record, the device settings are laid over it, and the
 * record can then be packed into a default block entry. For the first generation the configuration
 * is written straight into a channel entry, and a pair of configurations yields the trigger maps.
 * Buffers belong to the caller and must hold a full entry.
 */
#include "channel_convert.h"

#include <common/bytes.h>

namespace vantorlib {

namespace {

constexpr uint8_t kRecordModePulsed = 0;
constexpr uint8_t kRecordModeAlignment = 1;
constexpr uint8_t kRecordModeContinuous = 2;

constexpr uint32_t kAlignmentWidth = 100000;
constexpr double kAlignmentMaxCurrent = 0.2;

// The alignment output has no mode of its own in ChannelConfig: it is test mode with this exact
// width and a low current. The comparison is made in double, so 0.1f qualifies while 0.2f, which
// widens to about 0.200000003, does not.
bool is_alignment_form(const ChannelConfig& config) {
  return config.mode == API_MODE_TEST && config.pulseWidth == kAlignmentWidth &&
         static_cast<double>(config.current) <= kAlignmentMaxCurrent;
}

uint8_t input_trigger_code(uint8_t input) {
  switch (input) {
    case 1: return trigger_code::kInput1;
    case 2: return trigger_code::kInput2;
    default: return trigger_code::kNone;
  }
}

// Edge byte of the record: the firmware counts 0 as rising.
uint8_t record_edge(uint8_t trigger) { return trigger == 0 ? 1 : 0; }

struct Gen1ModeCode {
  uint8_t mode;
  uint8_t code;
};
constexpr Gen1ModeCode kGen1ModeCodes[] = {
    {API_MODE_PULSED, 1}, {API_MODE_TRAIN, 33}, {API_MODE_CONTINUOUS, 5}, {API_MODE_TEST, 8}};

namespace gen1_entry {
// Fields of two and four bytes are big-endian. Bytes 3 to 5 and everything from byte 22 on have no
// offset here, so encoding leaves them alone.
constexpr size_t kSource = 0;
constexpr size_t kEdge = 1;
constexpr size_t kModeCode = 2;
constexpr size_t kDelay = 6;
constexpr size_t kCurrent = 8;
constexpr size_t kWidth = 12;
constexpr size_t kOffTime = 16;
constexpr size_t kRepeat = 20;
}  // namespace gen1_entry

}  // namespace

tkcmdset_pulse_config to_pulse_record(const ChannelConfig& config) {
  tkcmdset_pulse_config record{};
  record.width = config.pulseWidth;
  record.delay = config.pulseDelay;
  record.off_time = config.offTime;
  record.repeat_count = config.repeat;
  record.current = config.current;
  record.mode = config.mode == API_MODE_CONTINUOUS ? kRecordModeContinuous : kRecordModePulsed;
  record.trigger_code =
      config.mode == API_MODE_TEST ? trigger_code::kInternal : input_trigger_code(config.input);
  // Has to follow the general assignments, since it replaces both the mode and the kInternal code
  // that test mode has just set.
  if (is_alignment_form(config)) {
    record.mode = kRecordModeAlignment;
    record.trigger_code = trigger_code::kAlignment;
  }
  record.edge = record_edge(config.trigger);
  record.option_bits = kDefaultOptionBits;
  return record;
}

// The settings go on last because the plain conversion sets the option bits to 0x61, which would
// wipe out the output's slew rate.
tkcmdset_pulse_config to_pulse_record(const ChannelConfig& config, const CarriedSettings& carried) {
  tkcmdset_pulse_config record = to_pulse_record(config);
  carry_settings(carried, &record);
  return record;
}

ChannelConfig from_pulse_record(const tkcmdset_pulse_config& record) {
  ChannelConfig config{};
  switch (record.trigger_code) {
    case trigger_code::kInput1:
    case trigger_code::kInput1Differential: config.input = 1; break;
    case trigger_code::kInput2:
    case trigger_code::kInput2Differential: config.input = 2; break;
    default: config.input = 0; break;
  }
  config.trigger = record.edge == 0 ? 1 : 0;
  // The internal trigger is tested before the repeat count, so a test record with a repeat of 5
  // still reads as test, not as a train.
  if (record.trigger_code == trigger_code::kInternal) {
    config.mode = API_MODE_TEST;
  } else if (record.repeat_count > 1) {
    config.mode = API_MODE_TRAIN;
  } else if (record.mode == kRecordModeAlignment || record.mode == kRecordModeContinuous) {
    config.mode = API_MODE_CONTINUOUS;
  } else {
    config.mode = API_MODE_PULSED;
  }
  config.repeat = record.repeat_count;
  config.pulseDelay = static_cast<uint16_t>(record.delay);
  config.current = record.current;
  config.pulseWidth = record.width;
  config.offTime = record.off_time;
  return config;
}

uint8_t slew_code_of(const tkcmdset_pulse_config& record) {
  return static_cast<uint8_t>((record.option_bits & kSlewMask) >> kSlewShift);
}

// Slew 1 turns 0x61 into 0x21: bit 0 survives and bits 5 and 6 are replaced. Only the low two bits
// of slew are used, so 5 would be stored as 1.
void set_slew_code(tkcmdset_pulse_config* record, uint8_t slew) {
  record->option_bits =
      static_cast<uint8_t>((record->option_bits & ~kSlewMask) | ((slew << kSlewShift) & kSlewMask));
}

void carry_settings(const CarriedSettings& carried, tkcmdset_pulse_config* record) {
  set_slew_code(record, carried.slew);
  if (carried.differential != nullptr) {
    record->trigger_code = adjust_trigger_code(record->trigger_code, carried.differential[0] != 0,
                                               carried.differential[1] != 0);
  }
}

// Works in both directions: a differential code goes back to the plain one when its flag is clear.
// Codes that name no input, such as 7 or 200, pass through.
uint8_t adjust_trigger_code(uint8_t code, bool input1_differential, bool input2_differential) {
  switch (code) {
    case trigger_code::kInput1:
    case trigger_code::kInput1Differential:
      return input1_differential ? trigger_code::kInput1Differential : trigger_code::kInput1;
    case trigger_code::kInput2:
    case trigger_code::kInput2Differential:
      return input2_differential ? trigger_code::kInput2Differential : trigger_code::kInput2;
    default: return code;
  }
}

// Offsets follow from the order of the calls: the zero word fills bytes 12 to 15, the repeat count
// starts at 16 and the four single bytes end at 27.
void encode_default_entry(const tkcmdset_pulse_config& record, uint8_t* entry) {
  common::ByteWriter(entry, kDefaultEntryBytes)
      .be32(record.width)
      .be32(record.delay)
      .be32(record.off_time)
      .be32(0)
      .be32(record.repeat_count)
      .f32(record.current)
      .u8(record.mode)
      .u8(record.trigger_code)
      .u8(record.edge)
      .u8(record.option_bits);
}

// code is written only on a match, so the caller's value survives an unknown mode.
bool gen1_mode_code(uint8_t mode, uint8_t* code) {
  for (const auto& pair : kGen1ModeCodes) {
    if (pair.mode == mode) {
      *code = pair.code;
      return true;
    }
  }
  return false;
}

bool gen1_mode_from_code(uint8_t code, uint8_t* mode) {
  for (const auto& pair : kGen1ModeCodes) {
    if (pair.code == code) {
      *mode = pair.mode;
      return true;
    }
  }
  return false;
}

// A repeat count of 5 turns whatever mode was given into a train; a train with a count of 0 or 1
// becomes pulsed.
ChannelConfig normalise_gen1_mode(const ChannelConfig& config) {
  ChannelConfig normal = config;
  if (normal.repeat > 1) {
    normal.mode = API_MODE_TRAIN;
  } else if (normal.mode == API_MODE_TRAIN) {
    normal.mode = API_MODE_PULSED;
  }
  return normal;
}

void encode_gen1_entry(const ChannelConfig& config, uint8_t* entry) {
  entry[gen1_entry::kSource] = (config.input == 1 || config.input == 2) ? config.input : 0;
  entry[gen1_entry::kEdge] = config.trigger;
  uint8_t code = 0;
  // An unknown mode leaves the entry's old code byte in place.
  if (gen1_mode_code(config.mode, &code)) entry[gen1_entry::kModeCode] = code;
  common::store_be16(entry + gen1_entry::kDelay, config.pulseDelay);
  common::store_be32(entry + gen1_entry::kCurrent, common::float_bits(config.current));
  common::store_be32(entry + gen1_entry::kWidth, config.pulseWidth);
  common::store_be32(entry + gen1_entry::kOffTime, config.offTime);
  common::store_be16(entry + gen1_entry::kRepeat, static_cast<uint16_t>(config.repeat));
}

ChannelConfig decode_gen1_entry(const uint8_t* entry) {
  ChannelConfig config{};
  const uint8_t source = entry[gen1_entry::kSource];
  config.input = (source == 1 || source == 2) ? source : 0;
  config.trigger = entry[gen1_entry::kEdge];
  if (!gen1_mode_from_code(entry[gen1_entry::kModeCode], &config.mode)) {
    config.mode = API_MODE_PULSED;
  }
  config.pulseDelay = common::load_be16(entry + gen1_entry::kDelay);
  config.current = common::bits_float(common::load_be32(entry + gen1_entry::kCurrent));
  config.pulseWidth = common::load_be32(entry + gen1_entry::kWidth);
  config.offTime = common::load_be32(entry + gen1_entry::kOffTime);
  config.repeat = common::load_be16(entry + gen1_entry::kRepeat);
  return config;
}

// Two pulsed outputs on input 1 give mask[0] = 1 | 2 = 3. Outputs in other modes or without an
// input are skipped, so an unused input keeps mask 0 and edge 0.
TriggerMaps build_trigger_maps(const ChannelConfig pair[2]) {
  TriggerMaps maps;
  for (int output = 0; output < 2; ++output) {
    const ChannelConfig& config = pair[output];
    const bool reacts_to_trigger = config.mode == API_MODE_PULSED || config.mode == API_MODE_TRAIN;
    if (!reacts_to_trigger || (config.input != 1 && config.input != 2)) continue;
    const int input = config.input - 1;
    maps.mask[input] = static_cast<uint8_t>(maps.mask[input] | (1u << output));
    maps.edge[input] = config.trigger;  // output 2 comes last and wins a shared input
  }
  return maps;
}

}  // namespace vantorlib
