// The limit calculations on the light head's ratings.
#include "gen1/limits.h"
#include "gen1/protocol.h"
#include "gen1/state.h"

namespace vantorsim::gen1 {

namespace {

// Turns a failed calculation into the range refusal, so a handler answers OK only after it has
// written its result.
uint16_t computed(bool done) { return done ? OK : KDX8_CTL_CALC_RANGE_ERR; }

}  // namespace

// Takes the output number off the cursor, so it must run before a handler reads its width or
// current. The number is checked but not passed on: the same head ratings serve both outputs. An
// empty head_text counts as no head attached.
uint16_t State::limit_output(Exchange& x) {
  uint8_t n = x.args.u8();
  if (!is_output(n)) return KDX8_CTL_BAD_OUTPUT_ERR;
  if (head_text.empty()) return KDX8_CTL_NO_LIGHTHEAD_ERR;
  return OK;
}

uint16_t State::calc_max_current(Exchange& x) {
  if (uint16_t refused = limit_output(x)) return refused;
  float current = 0.0f;
  bool done = max_current(head, x.args.be32(), &current);
  if (done) x.out.f32(current);
  return computed(done);
}

uint16_t State::calc_max_width(Exchange& x) {
  if (uint16_t refused = limit_output(x)) return refused;
  uint32_t width = 0;
  bool done = max_width(head, x.args.f32(), &width);
  if (done) x.out.be32(width);
  return computed(done);
}

uint16_t State::calc_max_freq(Exchange& x) {
  if (uint16_t refused = limit_output(x)) return refused;
  // Width is read in its own statement because C++ leaves the order of call arguments open, so two
  // reads inside one call could swap the fields.
  uint32_t width = x.args.be32();
  uint16_t hertz = 0;
  bool done = max_frequency(head, width, x.args.f32(), &hertz);
  if (done) x.out.be16(hertz);
  return computed(done);
}

uint16_t State::calc_led_temp(Exchange& x) { return pulse_figure(x, led_temperature); }

uint16_t State::calc_supply_voltage(Exchange& x) { return pulse_figure(x, supply_voltage); }

uint16_t State::pulse_figure(Exchange& x, PulseFigure figure) {
  if (uint16_t refused = limit_output(x)) return refused;
  uint32_t width = x.args.be32();
  float current = x.args.f32();
  float value = 0.0f;
  bool done = figure(head, width, current, &value);
  if (done) x.out.f32(value);
  return computed(done);
}

}  // namespace vantorsim::gen1
