// The two outputs: pulse configurations (active and stored default), the
// partial views of them (pulse, repeat, trigger map), the high-voltage
// supply, software triggers and the pulse-output register.
#include <cmath>

#include "gen2/limits.h"
#include "gen2/state.h"
#include "gen2/status.h"

namespace vantorsim::gen2 {

namespace {

// Both limits are inclusive: set_hv_supply refuses what lies above them, so exactly 60 V passes
// unless hv_limit selects the lower one.
constexpr float kSupplyLimit = 60.0f;
constexpr float kSupplyLimit48V = 48.0f;

// Trigger codes that select a trigger input; the second of each pair is the
// input in differential mode.
constexpr uint8_t kInput1 = 1, kInput1Differential = 4;
constexpr uint8_t kInput2 = 5, kInput2Differential = 6;

// Any input other than 1 is taken as input 2, so callers first make sure that the index is 1 or 2.
bool selects_input(uint8_t code, uint8_t input) {
  return input == 1 ? (code == kInput1 || code == kInput1Differential)
                    : (code == kInput2 || code == kInput2Differential);
}

// Moves an output to another input but keeps its differential mode: code 4 (input 1, differential)
// becomes 6 for input 2, while code 1 or 0 becomes 5.
uint8_t input_code(uint8_t current_code, uint8_t input) {
  bool differential = current_code == kInput1Differential || current_code == kInput2Differential;
  if (input == 1) return differential ? kInput1Differential : kInput1;
  return differential ? kInput2Differential : kInput2;
}

// Only a USB report carries the byte that says which register is meant; a
// TCP frame has no room for it and always means register 0.  A USB report
// cut short before that byte means register 0 as well.
uint8_t pulse_out_selector(const Exchange& x, size_t offset) {
  // The length test comes before the read because get_pulse_out may arrive with an empty payload,
  // whose pointer can be null.
  return x.usb() && x.request.payload_length > offset ? x.request.payload[offset] : 0;
}

// The 48-byte answer is 28 bytes of pulse fields, 16 of controller data and 4 for the auxiliary
// value. The 33-byte request has the channel in front and leaves out the controller data.
void write_wire(common::ByteWriter& out, const Gen2PulseConfig& config) {
  write_pulse_fields(out, config);
  out.bytes(config.controller_data.data(), config.controller_data.size()).f32(config.auxiliary);
}

}  // namespace

// Has to pass before output(channel) is used, as it is what limits the channel to 1 or 2. Callers
// that handle a whole configuration pass true and may then be refused for a missing head.
uint16_t State::pulse_output(uint8_t channel, bool configuration) const {
  if (channel != 1 && channel != 2) return TKPULSE_INVALID_CHAN_ERR;
  if (configuration && absent_head_refuses_pulse_config && !output(channel).head_attached) {
    return absent_code;
  }
  return OK;
}

// The finite test comes first because a NaN compares false with everything and would slip through
// the limits below. Values equal to a rating pass, and so do a zero current and a zero width,
// which switch the pulse off.
uint16_t State::check_pulse(const OutputState& out, uint32_t width, float current) const {
  if (!std::isfinite(current) || current < 0.0f) return TKCMDSET_INVALID_PARAM_ERR;
  // Without a head the controller has no ratings to hold the pulse to.
  if (!out.head_attached) return OK;
  if (current > out.ratings.max_current) return TKPULSE_MAX_CURRENT_ERR;
  if (width > out.ratings.max_width) return TKPULSE_MAX_WIDTH_ERR;
  return OK;
}

// Read from the EEPROM on each call, so a change to the manufacturing byte counts from the next
// set_hv_supply.
float State::hv_limit() const {
  return eeprom_.data()[kManufacturingBlock + kMfgLimit48V] != 0 ? kSupplyLimit48V : kSupplyLimit;
}

// The common way in for a new active pulse, from commands, test controls and power-up alike. It
// does not check the pulse; a command that must respect the ratings calls check_pulse first.
void State::apply_active(int n, const Gen2PulseConfig& config) {
  OutputState& out = output(n);
  out.active = config;
  // These bytes are worked out on each read, so whatever the caller supplied is dropped and a
  // saved default holds zeros here.
  out.active.controller_data.fill(0);
  // The controller sets its supply to what the new pulse needs; with no
  // head or no pulse there is nothing to drive.
  float volts = 0.0f;
  if (!out.head_attached ||
      limit_supply_voltage(out.ratings, config.width, config.current, &volts) != OK) {
    // Set again because a refused calculation need not have left the variable at zero.
    volts = 0.0f;
  }
  out.hv_supply = volts;
}

// Builds the 16 bytes the controller reports about a pulse: 4 for the supply, 4 and 4 for the
// largest width and current, 2 for the rate and 2 for the temperature. Without a head everything
// but the supply is zero.
void State::controller_data(int n, uint8_t* data) const {
  const OutputState& out = output(n);
  const Gen2PulseConfig& pulse = out.active;
  uint32_t max_width = 0;
  float max_current = 0.0f;
  uint16_t max_rate = 0;
  float temperature = 0.0f;
  if (out.head_attached) {
    // Each limit is worked out from the other half of the active pulse: the longest width at its
    // current, then the highest current at its width. The statuses are not looked at, and the
    // values start at zero.
    limit_max_width(out.ratings, pulse.current, &max_width);
    limit_max_current(out.ratings, pulse.width, &max_current);
    limit_max_frequency(out.ratings, pulse.width, pulse.current, &max_rate);
    limit_led_temperature(out.ratings, pulse.width, pulse.current, &temperature);
  }
  // The temperature goes out in tenths of a degree, so 36.5 is sent as 365. The field is unsigned,
  // hence the floor at zero, and fmax also turns a NaN into 0.
  common::ByteWriter(data, 16)
      .f32(out.hv_supply)
      .be32(max_width)
      .f32(max_current)
      .be16(max_rate)
      .be16(static_cast<uint16_t>(std::lround(std::fmax(temperature, 0.0f) * 10.0f)));
}

// Fills in a copy, so the stored pulse keeps its zeroed controller bytes.
Gen2PulseConfig State::read_active(int n) const {
  Gen2PulseConfig config = output(n).active;
  controller_data(n, config.controller_data.data());
  return config;
}

void State::set_active(int n, const Gen2PulseConfig& config) { apply_active(n, config); }

Gen2PulseConfig State::read_default(int n) const { return read_default_entry(eeprom_, n); }

bool State::set_default(int n, const Gen2PulseConfig& config) {
  write_default_entry(eeprom_, n, config);
  return eeprom_.persist();
}

// Answers with the configuration as read back, so the client sees the supply and limits that
// follow from its new pulse.
uint16_t State::set_pulse_config(Exchange& x) {
  uint8_t channel = x.in.u8();
  Gen2PulseConfig config;
  read_pulse_fields(x.in, &config);
  config.auxiliary = x.in.f32();
  uint16_t refused = pulse_output(channel, true);
  // Runs only once the channel is known to be valid, since output() is then called with it.
  if (refused == OK) refused = check_pulse(output(channel), config.width, config.current);
  if (refused != OK) return refused;
  apply_active(channel, config);
  write_wire(x.out, read_active(channel));
  return OK;
}

uint16_t State::get_pulse_config(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint16_t refused = pulse_output(channel, true);
  if (refused != OK) return refused;
  write_wire(x.out, read_active(channel));
  return OK;
}

uint16_t State::save_pulse_config(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint16_t refused = pulse_output(channel, true);
  if (refused != OK) return refused;
  // Stores the pulse as it stands, including a trigger code that set_trigger_map has changed.
  return persisted(set_default(channel, output(channel).active));
}

uint16_t State::restore_default_config(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint16_t refused = pulse_output(channel, true);
  if (refused != OK) return refused;
  // Going through apply_active also recomputes the supply voltage for the restored pulse.
  apply_active(channel, read_default(channel));
  return OK;
}

uint16_t State::set_pulse(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint32_t width = x.in.be32();
  uint16_t delay = x.in.be16();
  float current = x.in.f32();
  uint16_t refused = pulse_output(channel, false);
  if (refused == OK) refused = check_pulse(output(channel), width, current);
  if (refused != OK) return refused;
  // Works on a copy of the active pulse, so off time, repeat count, trigger and the other fields
  // survive a command that carries just three values.
  Gen2PulseConfig config = output(channel).active;
  config.width = width;
  config.delay = delay;
  config.current = current;
  apply_active(channel, config);
  return OK;
}

uint16_t State::get_pulse(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint16_t refused = pulse_output(channel, false);
  if (refused != OK) return refused;
  const Gen2PulseConfig& config = output(channel).active;
  x.out.u8(channel)
      .be32(config.width)
      .be16(static_cast<uint16_t>(config.delay))
      .f32(config.current);
  return OK;
}

uint16_t State::set_repeat(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint32_t off_time = x.in.be32();
  uint16_t count = x.in.be16();
  uint16_t refused = pulse_output(channel, false);
  if (refused != OK) return refused;
  Gen2PulseConfig config = output(channel).active;
  config.off_time = off_time;
  config.repeat = count;
  // Neither value affects the supply, yet apply_active recomputes it, so a voltage set earlier by
  // set_hv_supply is replaced here too.
  apply_active(channel, config);
  return OK;
}

uint16_t State::get_repeat(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint16_t refused = pulse_output(channel, false);
  if (refused != OK) return refused;
  const Gen2PulseConfig& config = output(channel).active;
  x.out.be32(config.off_time).be16(static_cast<uint16_t>(config.repeat));
  return OK;
}

// Example for index 2 with mask 0x01: output 1 gets the code of input 2, and output 2, whose bit
// is clear, loses its trigger if that was input 2 and otherwise keeps it.
uint16_t State::set_trigger_map(Exchange& x) {
  uint8_t index = x.in.u8();
  uint8_t mask = x.in.u8();
  uint8_t edge = x.in.u8();
  trigger_maps_[index] = {mask, edge};
  if (index != 1 && index != 2) return OK;
  // For a trigger input, bits 0 and 1 of the mask route it to the outputs:
  // that is the trigger code of their pulse configurations.
  for (int n = 1; n <= 2; ++n) {
    Gen2PulseConfig& config = output(n).active;
    if (mask & (1u << (n - 1))) {
      config.trigger = input_code(config.trigger, index);
    } else if (selects_input(config.trigger, index)) {
      // Clears the code only if it named this input; an output triggered by the other input must
      // not lose its setting.
      config.trigger = 0;
    }
  }
  return OK;
}

uint16_t State::get_trigger_map(Exchange& x) {
  uint8_t index = x.in.u8();
  uint8_t mask = trigger_maps_[index][0];
  if (index == 1 || index == 2) {
    // Bits 0 and 1 are rebuilt from the outputs' trigger codes, because set_pulse_config can
    // change those without touching the map. With a stored mask of 0x0D and only output 2 on this
    // input, 0x0C remains and the answer is 0x0E.
    mask &= static_cast<uint8_t>(~0x03u);
    for (int n = 1; n <= 2; ++n) {
      if (selects_input(output(n).active.trigger, index))
        mask |= static_cast<uint8_t>(1u << (n - 1));
    }
  }
  x.out.u8(index).u8(mask).u8(trigger_maps_[index][1]);
  return OK;
}

uint16_t State::set_gate_map(Exchange& x) {
  uint8_t index = x.in.u8();
  // Two separate statements keep the bytes in wire order, as each u8() call consumes the next one.
  gate_maps_[index][0] = x.in.u8();
  gate_maps_[index][1] = x.in.u8();
  return OK;
}

uint16_t State::set_pulse_out(Exchange& x) {
  uint8_t value = x.in.u8();
  // The value is byte 0 of the request, so the register number, if sent, is byte 1; in
  // get_pulse_out, which carries no value, it is byte 0.
  pulse_out_[pulse_out_selector(x, 1)] = value;
  return OK;
}

uint16_t State::get_pulse_out(Exchange& x) {
  x.out.u8(pulse_out_[pulse_out_selector(x, 0)]);
  return OK;
}

// Needs no head, and the voltage holds until the next pulse is applied to this output.
uint16_t State::set_hv_supply(Exchange& x) {
  uint8_t channel = x.in.u8();
  float volts = x.in.f32();
  if (channel != 1 && channel != 2) return TKHDW_INVALID_PS_ERR;
  if (!std::isfinite(volts) || volts < 0.0f) return TKPULSE_MIN_HV_VOLTAGE_ERR;
  if (volts > hv_limit()) return TKPULSE_MAX_HV_VOLTAGE_ERR;
  output(channel).hv_supply = volts;
  return OK;
}

uint16_t State::get_hv_supply(Exchange& x) {
  uint8_t channel = x.in.u8();
  if (channel != 1 && channel != 2) return TKHDW_INVALID_PS_ERR;
  x.out.f32(output(channel).hv_supply);
  return OK;
}

// Counts the trigger on the output and does nothing more; a missing head does not refuse it.
uint16_t State::trigger(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint16_t refused = pulse_output(channel, false);
  if (refused != OK) return refused;
  ++output(channel).triggers;
  return OK;
}

}  // namespace vantorsim::gen2
