// The five limit calculations on the wire; the model itself is gen2_limits.
#include "gen2_controller.h"
#include "gen2_limits.h"
#include "gen2_status.h"

namespace vantorsim {

using gen2::Exchange;

// Shared first check of the five calculations. It fills out only for a valid channel with its head
// attached, so callers start from null and read the ratings only after OK.
uint16_t Gen2Controller::head_for(uint8_t channel, const gen2::OutputState** out) const {
  // Must come first: output() subtracts 1 and indexes without a check, so channel 0 or 3 would
  // reach outside the two outputs.
  if (channel != 1 && channel != 2) return gen2::TKLIGHT_INVALID_CHAN_ERR;
  // The refusal is the adjustable absent_code, which the constructor sets to
  // TKLIGHT_NOT_PRESENT_ERR.
  if (!output(channel).head_attached) return absent_code;
  *out = &output(channel);
  return gen2::OK;
}

uint16_t Gen2Controller::calc_led_temp(Exchange& x) {
  // Each read moves the cursor, so the fields are taken in wire order by separate statements; as
  // call arguments their order would be unspecified. Here 1 + 4 + 4 bytes make up the 9 the length
  // table demands.
  uint8_t channel = x.in.u8();
  uint32_t width = x.in.be32();
  float current = x.in.f32();
  const gen2::OutputState* out = nullptr;
  float celsius = 0.0f;
  uint16_t refused = head_for(channel, &out);
  if (refused == gen2::OK)
    refused = gen2::limit_led_temperature(out->ratings, width, current, &celsius);
  if (refused != gen2::OK) return refused;
  x.out.f32(celsius);
  return gen2::OK;
}

uint16_t Gen2Controller::calc_max_width(Exchange& x) {
  uint8_t channel = x.in.u8();
  float current = x.in.f32();
  const gen2::OutputState* out = nullptr;
  uint32_t width = 0;
  uint16_t refused = head_for(channel, &out);
  // Runs only once head_for has set out; a refusal from either step leaves through the same return
  // below.
  if (refused == gen2::OK) refused = gen2::limit_max_width(out->ratings, current, &width);
  if (refused != gen2::OK) return refused;
  x.out.be32(width);
  return gen2::OK;
}

uint16_t Gen2Controller::calc_max_current(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint32_t width = x.in.be32();
  const gen2::OutputState* out = nullptr;
  float current = 0.0f;
  uint16_t refused = head_for(channel, &out);
  if (refused == gen2::OK) refused = gen2::limit_max_current(out->ratings, width, &current);
  // Returning before the write keeps the initial zero from being sent as a result.
  if (refused != gen2::OK) return refused;
  x.out.f32(current);
  return gen2::OK;
}

uint16_t Gen2Controller::calc_max_freq(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint32_t width = x.in.be32();
  float current = x.in.f32();
  const gen2::OutputState* out = nullptr;
  uint16_t hertz = 0;
  uint16_t refused = head_for(channel, &out);
  if (refused == gen2::OK)
    refused = gen2::limit_max_frequency(out->ratings, width, current, &hertz);
  if (refused != gen2::OK) return refused;
  // The frequency is the one 16-bit result, matching the 2 response bytes listed for opcode 165;
  // the other four calculations answer with 4.
  x.out.be16(hertz);
  return gen2::OK;
}

uint16_t Gen2Controller::calc_supply_voltage(Exchange& x) {
  uint8_t channel = x.in.u8();
  uint32_t width = x.in.be32();
  float current = x.in.f32();
  const gen2::OutputState* out = nullptr;
  float volts = 0.0f;
  uint16_t refused = head_for(channel, &out);
  if (refused == gen2::OK)
    refused = gen2::limit_supply_voltage(out->ratings, width, current, &volts);
  if (refused != gen2::OK) return refused;
  x.out.f32(volts);
  return gen2::OK;
}

}  // namespace vantorsim
