// The five limit calculations on the wire; the model itself is in limits.cpp.
#include "gen2/limits.h"
#include "gen2/state.h"
#include "gen2/status.h"

namespace vantorsim::gen2 {

// Checks the channel before using it to look up an output, then answers absent_code if that output
// has no head. *out is set only on OK, and points at the live output state rather than a copy.
uint16_t State::head_for(uint8_t channel, const OutputState** out) const {
  if (channel != 1 && channel != 2) return TKLIGHT_INVALID_CHAN_ERR;
  if (!output(channel).head_attached) return absent_code;
  *out = &output(channel);
  return OK;
}

// The pattern shared by all five handlers: read the arguments in wire order, find the head,
// calculate, then write the result. The calculation must stay behind the refused == OK test
// because out is still null when head_for refuses. x.out is written only after both steps succeed,
// so a refusal carries no partial result.
uint16_t State::calc_led_temp(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint32_t width = x.in.be32();
  float current = x.in.f32();
  const OutputState* out = nullptr;
  float celsius = 0.0f;
  uint16_t refused = head_for(channel, &out);
  if (refused == OK) refused = limit_led_temperature(out->ratings, width, current, &celsius);
  if (refused != OK) return refused;
  x.out.f32(celsius);
  return OK;
}

// The payload has no width; the current follows the channel directly.
uint16_t State::calc_max_width(Exchange& x) {
  uint8_t channel = x.in.u8();
  float current = x.in.f32();
  const OutputState* out = nullptr;
  uint32_t width = 0;
  uint16_t refused = head_for(channel, &out);
  if (refused == OK) refused = limit_max_width(out->ratings, current, &width);
  if (refused != OK) return refused;
  x.out.be32(width);
  return OK;
}

// The counterpart of calc_max_width: takes a width and answers with a current.
uint16_t State::calc_max_current(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint32_t width = x.in.be32();
  const OutputState* out = nullptr;
  float current = 0.0f;
  uint16_t refused = head_for(channel, &out);
  if (refused == OK) refused = limit_max_current(out->ratings, width, &current);
  if (refused != OK) return refused;
  x.out.f32(current);
  return OK;
}

// The result goes out as a 16-bit integer, where the other four send 32 bits.
uint16_t State::calc_max_freq(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint32_t width = x.in.be32();
  float current = x.in.f32();
  const OutputState* out = nullptr;
  uint16_t hertz = 0;
  uint16_t refused = head_for(channel, &out);
  if (refused == OK) refused = limit_max_frequency(out->ratings, width, current, &hertz);
  if (refused != OK) return refused;
  x.out.be16(hertz);
  return OK;
}

// Takes the same arguments as calc_led_temp and differs only in the calculation.
uint16_t State::calc_supply_voltage(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint32_t width = x.in.be32();
  float current = x.in.f32();
  const OutputState* out = nullptr;
  float volts = 0.0f;
  uint16_t refused = head_for(channel, &out);
  if (refused == OK) refused = limit_supply_voltage(out->ratings, width, current, &volts);
  if (refused != OK) return refused;
  x.out.f32(volts);
  return OK;
}

}  // namespace vantorsim::gen2
