// The controller's limit calculations.  The library computes nothing: it
// sends the proposed pulse and hands back the controller's figure.
#include "command.h"
#include "opcodes.h"
#include "tkcmdset.h"

namespace op = linkwerk::op;
using linkwerk::Command;

namespace {

// LED temperature and supply voltage share one layout: a whole pulse in,
// the controller's 32 bits out, handed over as the float they encode.
uint16_t calc_float_for_pulse(uint8_t port, uint8_t opcode, uint8_t channel, uint32_t width,
                              float current, float* result) {
  Command cmd(port, opcode);
  cmd.payload().u8(channel).be32(width).f32(current);
  uint16_t status = cmd.run(linkwerk::kStandardTimeoutMs);
  if (status == 0) *result = cmd.answer().f32();
  return status;
}

}  // namespace

extern "C" {

TKCMDSET_API uint16_t tkcmdset_calc_led_temp(uint8_t port, uint8_t channel, uint32_t width,
                                             float current, float* temperature) {
  return calc_float_for_pulse(port, op::kCalcLedTemp, channel, width, current, temperature);
}

TKCMDSET_API uint16_t tkcmdset_calc_supply_voltage(uint8_t port, uint8_t channel, uint32_t width,
                                                   float current, float* voltage) {
  return calc_float_for_pulse(port, op::kCalcSupplyVoltage, channel, width, current, voltage);
}

TKCMDSET_API uint16_t tkcmdset_calc_max_freq(uint8_t port, uint8_t channel, uint32_t width,
                                             float current, uint16_t* frequency) {
  Command cmd(port, op::kCalcMaxFreq);
  cmd.payload().u8(channel).be32(width).f32(current);
  uint16_t status = cmd.run(linkwerk::kStandardTimeoutMs);
  if (status == 0) *frequency = cmd.answer().be16();
  return status;
}

TKCMDSET_API uint16_t tkcmdset_calc_max_current(uint8_t port, uint8_t channel, uint32_t width,
                                                float* current) {
  Command cmd(port, op::kCalcMaxCurrent);
  cmd.payload().u8(channel).be32(width);
  uint16_t status = cmd.run(linkwerk::kStandardTimeoutMs);
  if (status == 0) *current = cmd.answer().f32();
  return status;
}

TKCMDSET_API uint16_t tkcmdset_calc_max_width(uint8_t port, uint8_t channel, float current,
                                              uint32_t* width) {
  Command cmd(port, op::kCalcMaxWidth);
  cmd.payload().u8(channel).f32(current);
  uint16_t status = cmd.run(linkwerk::kStandardTimeoutMs);
  if (status == 0) *width = cmd.answer().be32();
  return status;
}

}  // extern "C"
