// Who the controller is and how it is: status, versions, diagnostics,
// special functions, measurements and the software trigger.
#include <cstring>

#include "command.h"
#include "kdx8.h"

namespace {

using namespace kadrelwire;

// Shared by the three text queries. The caller's buffer needs KDX8_ID_TEXT_SIZE bytes, and it
// holds an empty string after a failed command because it is cleared before anything is sent.
uint16_t read_text(uint8_t port, Opcode opcode, char* text) {
  if (text == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  text[0] = '\0';
  Command command(port, opcode);
  uint16_t status = command.run(kStandardTimeoutMs);
  if (status != KDX8_OK) return status;
  const char* answer = reinterpret_cast<const char*>(command.answer_bytes());
  // Stops at the first NUL or one byte short of the buffer size, which leaves room for the
  // terminator added below.
  size_t n = strnlen(answer, KDX8_ID_TEXT_SIZE - 1);
  std::memcpy(text, answer, n);
  text[n] = '\0';
  return KDX8_OK;
}

}  // namespace

extern "C" {

KDX8_API uint16_t kdx8_status(uint8_t port, uint32_t* word) {
  if (word == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  *word = 0;
  Command command(port, Opcode::Status);
  uint16_t status = command.run(kStandardTimeoutMs);
  // The answer carries 16 bits, so the upper half of the caller's word stays zero: bytes 12 34
  // give 0x00001234.
  if (status == KDX8_OK) *word = command.answer().be16();
  return status;
}

KDX8_API uint16_t kdx8_fw_version(uint8_t port, char* text) {
  return read_text(port, Opcode::FirmwareVersion, text);
}

KDX8_API uint16_t kdx8_hw_version(uint8_t port, char* text) {
  return read_text(port, Opcode::HardwareVersion, text);
}

KDX8_API uint16_t kdx8_serial_number(uint8_t port, char* text) {
  return read_text(port, Opcode::SerialNumber, text);
}

// Sends one selector byte and waits up to kLongTimeoutMs instead of the standard time. The outcome
// is the returned status alone.
KDX8_API uint16_t kdx8_run_diags(uint8_t port, uint8_t selector) {
  Command command(port, Opcode::RunDiagnostics);
  command.payload().u8(selector);
  return command.run(kLongTimeoutMs);
}

// result is optional: a null pointer discards the answer, and the command still runs. Otherwise it
// reads zero after any failure.
KDX8_API uint16_t kdx8_special(uint8_t port, uint16_t function, uint32_t value, uint32_t* result) {
  if (result != nullptr) *result = 0;
  Command command(port, Opcode::Special);
  // Six bytes go out, the function in two and the value in four, both big-endian.
  command.payload().be16(function).be32(value);
  uint16_t status = command.run(kLongTimeoutMs);
  if (status == KDX8_OK && result != nullptr) *result = command.answer().be32();
  return status;
}

KDX8_API uint16_t kdx8_get_volts(uint8_t port, uint8_t channel, uint32_t* value) {
  if (value == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  *value = 0;
  Command command(port, Opcode::GetVolts);
  command.payload().u8(channel);
  uint16_t status = command.run(kStandardTimeoutMs);
  // A returned zero may be a real reading or a failed command, so callers must look at the status
  // to tell them apart.
  if (status == KDX8_OK) *value = command.answer().be32();
  return status;
}

KDX8_API uint16_t kdx8_trigger(uint8_t port, uint8_t output) {
  Command command(port, Opcode::Trigger);
  command.payload().u8(output);
  return command.run(kStandardTimeoutMs);
}

}  // extern "C"
