// Diagnostics, special functions, firing, and the analogue and digital
// channels.  Numbers are passed through: their meaning is the controller's.
#include "command.h"
#include "opcodes.h"
#include "tkcmdset.h"

namespace op = linkwerk::op;
using linkwerk::Command;
using linkwerk::kStandardTimeoutMs;

namespace {

// A read of one channel: the channel byte out, one value back.  The result
// is cleared first so that it reads zero after any failure.
template <typename Value, typename Decode>
uint16_t read_channel(uint8_t port, uint8_t opcode, uint8_t channel, Value* result, Decode decode) {
  *result = 0;
  Command cmd(port, opcode);
  cmd.payload().u8(channel);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status == 0) {
    common::ByteReader in = cmd.answer();
    *result = decode(in);
  }
  return status;
}

uint16_t read_digital(uint8_t port, uint8_t opcode, uint8_t channel, uint8_t* state) {
  return read_channel(port, opcode, channel, state, [](common::ByteReader& in) {
    return static_cast<uint8_t>(in.u8() != 0 ? 1 : 0);
  });
}

uint16_t read_analogue(uint8_t port, uint8_t opcode, uint8_t channel, uint16_t* value) {
  return read_channel(port, opcode, channel, value,
                      [](common::ByteReader& in) { return in.be16(); });
}

}  // namespace

extern "C" {

TKCMDSET_API uint16_t tkcmdset_run_diags(uint8_t port, uint8_t selector) {
  Command cmd(port, op::kRunDiagnostics);
  cmd.payload().u8(selector);
  return cmd.run(linkwerk::kLongTimeoutMs);
}

TKCMDSET_API uint16_t tkcmdset_special(uint8_t port, uint16_t function, uint32_t value,
                                       uint32_t* result) {
  if (result != nullptr) *result = 0;
  Command cmd(port, op::kSpecial);
  cmd.payload().be16(function).be32(value);
  uint16_t status = cmd.run(linkwerk::kLongTimeoutMs);
  if (status == 0 && result != nullptr) *result = cmd.answer().be32();
  return status;
}

TKCMDSET_API uint16_t tkcmdset_execute(uint8_t port, uint32_t value) {
  Command cmd(port, op::kExecute);
  cmd.payload().be32(value);
  return cmd.run(kStandardTimeoutMs);
}

TKCMDSET_API uint16_t tkcmdset_trigger(uint8_t port, uint8_t output) {
  Command cmd(port, op::kTrigger);
  cmd.payload().u8(output);
  return cmd.run(kStandardTimeoutMs);
}

TKCMDSET_API uint16_t tkcmdset_get_volts(uint8_t port, uint8_t channel, uint32_t* value) {
  return read_channel(port, op::kGetVolts, channel, value,
                      [](common::ByteReader& in) { return in.be32(); });
}

TKCMDSET_API uint16_t tkcmdset_get_an_in(uint8_t port, uint8_t channel, uint16_t* value) {
  return read_analogue(port, op::kGetAnalogIn, channel, value);
}

TKCMDSET_API uint16_t tkcmdset_get_an_out(uint8_t port, uint8_t channel, uint16_t* value) {
  return read_analogue(port, op::kGetAnalogOut, channel, value);
}

TKCMDSET_API uint16_t tkcmdset_set_an_out(uint8_t port, uint8_t channel, uint16_t value) {
  Command cmd(port, op::kSetAnalogOut);
  cmd.payload().u8(channel).be16(value);
  return cmd.run(kStandardTimeoutMs);
}

TKCMDSET_API uint16_t tkcmdset_get_dig_in(uint8_t port, uint8_t channel, uint8_t* state) {
  return read_digital(port, op::kGetDigitalIn, channel, state);
}

TKCMDSET_API uint16_t tkcmdset_get_dig_out(uint8_t port, uint8_t channel, uint8_t* state) {
  return read_digital(port, op::kGetDigitalOut, channel, state);
}

TKCMDSET_API uint16_t tkcmdset_set_dig_out(uint8_t port, uint8_t channel, uint8_t state) {
  Command cmd(port, op::kSetDigitalOut);
  cmd.payload().u8(channel).u8(state);
  return cmd.run(kStandardTimeoutMs);
}

}  // extern "C"
