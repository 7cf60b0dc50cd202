// The limits the controller computes from the attached light head's ratings.
#include "command.h"
#include "kdx8.h"

using namespace kadrelwire;

extern "C" {

// On failure *temperature keeps the caller's earlier value, since it is written only after a
// successful run. The other calculations here treat their outputs the same way, so the status must
// be checked before the result is used.
KDX8_API uint16_t kdx8_calc_led_temp(uint8_t port, uint8_t channel, uint32_t width, float current,
                                     float* temperature) {
  if (temperature == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  Command command(port, Opcode::CalcLedTemp);
  // The controller reads arguments by position: channel at byte 0, width at 1 to 4, current at 5
  // to 8. Reordering the calls would change their meaning without any error here.
  command.payload().u8(channel).be32(width).f32(current);
  uint16_t status = command.run(kStandardTimeoutMs);
  if (status == KDX8_OK) *temperature = command.answer().f32();
  return status;
}

KDX8_API uint16_t kdx8_calc_max_current(uint8_t port, uint8_t channel, uint32_t width,
                                        float* current) {
  if (current == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  Command command(port, Opcode::CalcMaxCurrent);
  // Current is the unknown here, so the request stops after channel and width, 5 bytes in all.
  command.payload().u8(channel).be32(width);
  uint16_t status = command.run(kStandardTimeoutMs);
  if (status == KDX8_OK) *current = command.answer().f32();
  return status;
}

KDX8_API uint16_t kdx8_calc_max_width(uint8_t port, uint8_t channel, float current,
                                      uint32_t* width) {
  if (width == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  Command command(port, Opcode::CalcMaxWidth);
  // The counterpart of the maximum current request: current takes the place of width directly
  // after the channel, and the answer is an integer rather than a float.
  command.payload().u8(channel).f32(current);
  uint16_t status = command.run(kStandardTimeoutMs);
  if (status == KDX8_OK) *width = command.answer().be32();
  return status;
}

KDX8_API uint16_t kdx8_calc_max_freq(uint8_t port, uint8_t channel, uint32_t width, float current,
                                     uint16_t* frequency) {
  if (frequency == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  Command command(port, Opcode::CalcMaxFreq);
  command.payload().u8(channel).be32(width).f32(current);
  uint16_t status = command.run(kStandardTimeoutMs);
  // This answer is two bytes, unlike the four-byte results of the other calculations: 01 F4 is
  // read as 500.
  if (status == KDX8_OK) *frequency = command.answer().be16();
  return status;
}

KDX8_API uint16_t kdx8_calc_supply_voltage(uint8_t port, uint8_t channel, uint32_t width,
                                           float current, float* voltage) {
  if (voltage == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  Command command(port, Opcode::CalcSupplyVoltage);
  // Uses the same 9-byte argument layout as the temperature calculation; the opcode alone selects
  // what is computed.
  command.payload().u8(channel).be32(width).f32(current);
  uint16_t status = command.run(kStandardTimeoutMs);
  if (status == KDX8_OK) *voltage = command.answer().f32();
  return status;
}

}  // extern "C"
