// Who the controller is and how it is: firmware text, system information,
// status word, error queue, and the echo that proves the link end to end.
#include <cstring>

#include "command.h"
#include "opcodes.h"
#include "port_table.h"
#include "tkcmdset.h"

namespace op = linkwerk::op;
using linkwerk::Command;
using linkwerk::kStandardTimeoutMs;

namespace {

constexpr size_t kFirmwareTextLength = 20;
constexpr size_t kSystemInfoLength = 84;
constexpr size_t kEchoRecordLength = 198;
// As much of the record as a USB output report carries; TCP frames send the
// first 50 bytes of it.
constexpr size_t kEchoRequestPayload = linkwerk::kHidReportLength - linkwerk::kPayloadOffset;

}  // namespace

extern "C" {

TKCMDSET_API uint16_t tkcmdset_fw_version(uint8_t port, char* text) {
  text[0] = '\0';
  Command cmd(port, op::kFirmwareVersion);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status != 0) return status;
  const char* payload =
      reinterpret_cast<const char*>(cmd.response_frame() + linkwerk::kPayloadOffset);
  size_t length = strnlen(payload, kFirmwareTextLength);
  std::memcpy(text, payload, length);
  text[length] = '\0';
  return 0;
}

TKCMDSET_API uint16_t tkcmdset_get_sysinfo(uint8_t port, uint8_t* record) {
  Command cmd(port, op::kSystemInfo);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status == 0) cmd.answer().bytes(record, kSystemInfoLength);
  return status;
}

TKCMDSET_API uint16_t tkcmdset_status(uint8_t port, uint16_t* status_word) {
  *status_word = 0;
  Command cmd(port, op::kStatus);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status == 0) *status_word = cmd.answer().be16();
  return status;
}

TKCMDSET_API uint16_t tkcmdset_get_error(uint8_t port, uint16_t* code, uint8_t* count) {
  Command cmd(port, op::kErrorQueue);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status == 0) {
    common::ByteReader answer = cmd.answer();
    *code = answer.be16();
    *count = answer.u8();
  }
  return status;
}

TKCMDSET_API uint16_t tkcmdset_echo(uint8_t port, const uint8_t* input, uint8_t* output) {
  output[0] = 0;
  Command cmd(port, op::kEcho);
  cmd.payload().bytes(input, kEchoRequestPayload);
  uint16_t status = cmd.run(kStandardTimeoutMs);
  if (status == 0) cmd.answer().bytes(output, kEchoRecordLength);
  return status;
}

}  // extern "C"
