// An output's pulse, pulse train and trigger map, and the light head.
#include <cstring>

#include "command.h"
#include "kdx8.h"

using namespace kadrelwire;

extern "C" {

KDX8_API uint16_t kdx8_get_pulse(uint8_t port, uint8_t output, uint32_t* width, uint16_t* delay,
                                 float* current) {
  // All three outputs are required. They are checked before any is written, so a rejected call
  // changes none of them.
  if (width == nullptr || delay == nullptr || current == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  *width = 0;
  *delay = 0;
  *current = 0.0f;
  Command command(port, Opcode::GetPulse);
  command.payload().u8(output);
  uint16_t status = command.run(kStandardTimeoutMs);
  if (status != KDX8_OK) return status;
  // Reads 10 bytes in the controller's order: width in 0 to 3, delay in 4 and 5, current in 6 to
  // 9.
  common::ByteReader results = command.answer();
  *width = results.be32();
  *delay = results.be16();
  *current = results.f32();
  // One check covers all the reads, since running past the answer marks the reader as failed. The
  // outputs have been written by then, so they mean nothing when this returns an error.
  return results.ok() ? KDX8_OK : KDX8_BAD_RESPONSE_ERR;
}

KDX8_API uint16_t kdx8_set_pulse(uint8_t port, uint8_t output, uint32_t width, uint16_t delay,
                                 float current) {
  Command command(port, Opcode::SetPulse);
  // The 11 bytes repeat the field order of the pulse answer, with the output number in front. The
  // wait is kSupplyTimeoutMs, not the standard time used for reading the pulse back.
  command.payload().u8(output).be32(width).be16(delay).f32(current);
  return command.run(kSupplyTimeoutMs);
}

KDX8_API uint16_t kdx8_get_repeat(uint8_t port, uint8_t output, uint32_t* off_time,
                                  uint16_t* count) {
  // Null checks come before the zeroing, and the zeroing before the command, so both values are
  // zero when the exchange fails.
  if (off_time == nullptr || count == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  *off_time = 0;
  *count = 0;
  Command command(port, Opcode::GetRepeat);
  command.payload().u8(output);
  uint16_t status = command.run(kStandardTimeoutMs);
  if (status != KDX8_OK) return status;
  common::ByteReader results = command.answer();
  *off_time = results.be32();
  *count = results.be16();
  return results.ok() ? KDX8_OK : KDX8_BAD_RESPONSE_ERR;
}

KDX8_API uint16_t kdx8_set_repeat(uint8_t port, uint8_t output, uint32_t off_time, uint16_t count) {
  Command command(port, Opcode::SetRepeat);
  // Sends 7 bytes: output, then off time in four and count in two, matching the order in which the
  // getter reads them.
  command.payload().u8(output).be32(off_time).be16(count);
  return command.run(kSupplyTimeoutMs);
}

KDX8_API uint16_t kdx8_get_trigger_map(uint8_t port, uint8_t input, uint8_t* mask, uint8_t* edge) {
  if (mask == nullptr || edge == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  *mask = 0;
  *edge = 0;
  Command command(port, Opcode::GetTriggerMap);
  command.payload().u8(input);
  uint16_t status = command.run(kStandardTimeoutMs);
  if (status != KDX8_OK) return status;
  // Mask and edge are one byte each, mask first; swapping the reads would still succeed but
  // exchange the values.
  common::ByteReader results = command.answer();
  *mask = results.u8();
  *edge = results.u8();
  return results.ok() ? KDX8_OK : KDX8_BAD_RESPONSE_ERR;
}

KDX8_API uint16_t kdx8_set_trigger_map(uint8_t port, uint8_t input, uint8_t mask, uint8_t edge) {
  Command command(port, Opcode::SetTriggerMap);
  // The input selects the entry to change, and mask and edge are sent together, so a caller
  // changing one must supply the current value of the other.
  command.payload().u8(input).u8(mask).u8(edge);
  return command.run(kStandardTimeoutMs);
}

// The buffer's size isn't passed in, so the caller must provide room for the longest answer plus a
// terminator: 112 + 1 = 113 bytes.
KDX8_API uint16_t kdx8_get_lighthead_data(uint8_t port, void* buffer) {
  if (buffer == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  char* text = static_cast<char*>(buffer);
  text[0] = '\0';
  Command command(port, Opcode::GetLightHead);
  uint16_t status = command.run(kStandardTimeoutMs);
  if (status != KDX8_OK) return status;
  // The controller sends the text without a terminator; a NUL inside ends it.
  size_t n =
      strnlen(reinterpret_cast<const char*>(command.answer_bytes()), command.answer_length());
  std::memcpy(text, command.answer_bytes(), n);
  text[n] = '\0';
  return KDX8_OK;
}

}  // extern "C"
