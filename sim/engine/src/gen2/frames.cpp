#include "gen2/frames.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "common/crc.h"
#include "gen2/state.h"
#include "gen2/status.h"

namespace vantorsim::gen2 {

namespace {

// A frame the controller cannot take is answered as invalid, whether its
// opcode is unknown or its check byte is wrong: the command processor cannot
// tell a corrupted opcode from a corrupted payload.
void refuse(uint8_t opcode, Answer* answer) {
  answer->opcode = opcode;
  answer->error = TKCMDPR_BAD_MSG_TYPE_ERR;
  answer->payload_length = 0;
}

}  // namespace

uint8_t response_report_id(size_t payload_length) { return 2 + payload_length <= 20 ? 1 : 2; }

size_t tcp_frame_length(const uint8_t* data, size_t available, bool* garbage) {
  *garbage = false;
  if (available < 2) return 0;
  const Command* command = find_command(data[1]);
  // Without a length the rest of the buffer cannot be parsed; the controller
  // takes all of it as the one bad frame and answers it once.
  if (command == nullptr) return std::min(available, kMaxFrame);
  size_t length = 3 + command->request.bytes();
  return available >= length ? length : 0;
}

bool decode_frame(Transport transport, const uint8_t* frame, size_t length, Request* request,
                  Answer* answer) {
  *request = Request();
  request->transport = transport;
  if (length < 2) {
    refuse(0, answer);
    return false;
  }
  request->report_id = frame[0];
  request->opcode = frame[1];
  request->payload = frame + 2;
  const Command* command = find_command(frame[1]);
  if (command == nullptr) {
    refuse(frame[1], answer);
    return false;
  }
  if (transport == Transport::Tcp) {
    size_t expected = 3 + command->request.bytes();
    if (length != expected || common::crc8(frame, expected - 1) != frame[expected - 1]) {
      refuse(frame[1], answer);
      return false;
    }
    request->payload_length = command->request.bytes();
  } else {
    // A USB report carries the whole report after the opcode; some commands
    // read bytes beyond the table's n there.
    size_t payload = std::min(length, kUsbReportSize) - 2;
    if (payload < command->request.bytes()) {
      refuse(frame[1], answer);
      return false;
    }
    request->payload_length = payload;
  }
  return true;
}

size_t encode_frame(Transport transport, const Answer& answer, uint8_t* frame) {
  if (answer.silent) return 0;
  const bool error_frame = answer.error != 0 || answer.error_frame;
  size_t payload = error_frame ? 2 : answer.payload_length;
  if (transport == Transport::Usb) payload = std::min(payload, kUsbPayloadCapacity);
  frame[0] = response_report_id(payload);
  if (error_frame) {
    frame[1] = kErrorOpcode;
    common::store_be16(frame + 2, answer.error);
  } else {
    frame[1] = answer.opcode;
    std::memcpy(frame + 2, answer.payload, payload);
  }
  if (transport == Transport::Usb) {
    std::memset(frame + 2 + payload, 0, kUsbReportSize - 2 - payload);
    return kUsbReportSize;
  }
  frame[2 + payload] = common::crc8(frame, 2 + payload);
  return 3 + payload;
}

}  // namespace vantorsim::gen2
