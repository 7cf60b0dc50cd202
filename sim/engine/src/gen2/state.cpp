#include "gen2/state.h"

#include <cstdio>
#include <cstring>

#include "gen2/status.h"

namespace vantorsim::gen2 {

State::State(const Gen2Options& options)
    : firmware_revision(options.firmware_revision),
      absent_code(TKLIGHT_NOT_PRESENT_ERR),
      hardware_(options.hardware),
      serial_(options.serial),
      usb_(options.usb),
      eeprom_(options) {
  if (usb_.serial.empty()) usb_.serial = serial_;
  if (usb_.hardware.empty()) usb_.hardware = hardware_;
  for (int n = 1; n <= 2; ++n) {
    output(n).head_number = 1200 + static_cast<uint32_t>(n);
    // Power-up: every output starts from its stored default.
    apply_active(n, read_default(n));
  }
}

void State::handle(const Request& request, Answer* answer) {
  answer->opcode = request.opcode;
  answer->error = 0;
  answer->silent = false;
  const Command* command = find_command(request.opcode);
  if (command == nullptr) {
    answer->error = TKCMDPR_BAD_MSG_TYPE_ERR;
    answer->payload_length = 0;
    push_error(answer->error);
    return;
  }
  std::memset(answer->payload, 0, sizeof answer->payload);
  answer->payload_length = command->response.bytes();
  // Decoding guarantees the payload; a caller that built a request by hand
  // must not make a handler read past it.
  if (request.payload_length < command->request.bytes() ||
      (request.payload == nullptr && request.payload_length > 0)) {
    answer->error = TKCMDSET_INVALID_LENGTH_ERR;
    answer->payload_length = 0;
    push_error(answer->error);
    return;
  }
  Exchange exchange(request, *answer);
  uint16_t refused = (this->*command->handler)(exchange);
  if (refused != OK) {
    answer->error = refused;
    answer->payload_length = 0;
    push_error(refused);
  }
}

void State::push_error(uint16_t code) {
  if (errors_.size() < kErrorQueueCapacity) {
    errors_.push_back(code);
  } else {
    // A full queue keeps its oldest entries and marks the loss in the last.
    errors_.back() = TKERR_ECODE_DISCARDED_ERR;
  }
}

std::string State::firmware_text() const {
  char text[32];
  std::snprintf(text, sizeof text, "6300-000917-004.%03d", firmware_revision);
  return text;
}

UsbIdentity State::usb_identity() const { return usb_; }

}  // namespace vantorsim::gen2
