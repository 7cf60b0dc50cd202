#include "gen1/frames.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "common/crc.h"
#include "gen1/protocol.h"

namespace vantorsim::gen1 {
namespace {

// What the controller answers to a frame it cannot read: no echo, since the
// sequence and opcode of such a frame cannot be trusted.
bool reject(Request* request, Answer* answer) {
  request->opcode = kRejectOpcode;
  request->payload = nullptr;
  request->payload_length = 0;
  answer->opcode = kRejectOpcode;
  answer->error = KDX8_CTL_BAD_FRAME_ERR;
  answer->payload_length = 0;
  return false;
}

}  // namespace

// A stream that does not start with the sync byte has lost its framing; the
// controller takes all it has as one unreadable frame and answers that.
size_t tcp_frame_length(const uint8_t* data, size_t available) {
  if (available == 0) return 0;
  if (data[0] != kRequestSync) return available;
  if (available < 3) return 0;
  if (data[2] > kMaxArguments) return available;
  size_t total = kRequestHeader + data[2] + kCheckSize;
  return available >= total ? total : 0;
}

bool decode(Transport transport, const uint8_t* frame, size_t length, Request* request,
            Answer* answer) {
  request->transport = transport;
  request->report_id = transport == Transport::Usb ? kReportId : 0;
  const uint8_t* body = frame;
  size_t body_length = length;
  if (transport == Transport::Usb) {
    if (length < 1 || frame[0] != kReportId) return reject(request, answer);
    ++body;
    --body_length;
  }
  if (body_length < kRequestHeader + kCheckSize || body[0] != kRequestSync ||
      body[2] > kMaxArguments)
    return reject(request, answer);
  size_t checked = kRequestHeader + body[2];
  if (body_length < checked + kCheckSize ||
      common::load_be16(body + checked) != common::crc16_arc(body, checked))
    return reject(request, answer);
  request->opcode = body[1];
  request->payload = body + 3;
  request->payload_length = 1u + body[2];
  return true;
}

size_t encode(Transport transport, const Request& request, const Answer& answer, uint8_t* frame) {
  size_t offset = 0;
  if (transport == Transport::Usb) {
    std::memset(frame, 0, kUsbReportSize);
    frame[0] = request.report_id;
    offset = 1;
  }
  uint8_t* body = frame + offset;
  std::memset(body, 0, kResponseFrame);
  size_t results = answer.error != 0 ? 0 : std::min(answer.payload_length, kMaxResults);
  body[0] = kResponseSync;
  body[1] = request.payload_length > 0 ? request.payload[0] : 0;
  body[2] = answer.opcode;
  common::store_be16(body + 3, answer.error);
  body[5] = static_cast<uint8_t>(results);
  std::memcpy(body + kResponseHeader, answer.payload, results);
  common::store_be16(body + kResponseFrame - kCheckSize,
                     common::crc16_arc(body, kResponseFrame - kCheckSize));
  return transport == Transport::Usb ? kUsbReportSize : kResponseFrame;
}

}  // namespace vantorsim::gen1
