/*
 * Seals outgoing request frames and splits incoming response frames, storing a big-endian CRC-16
 * over all preceding bytes in one and comparing it in the other.
 */
#include "frame.h"

#include <cassert>

#include "common/bytes.h"
#include "common/crc.h"

namespace kadrelwire {

size_t seal_request(uint8_t* frame, Opcode opcode, uint8_t sequence, size_t argument_length) {
  assert(argument_length <= kMaxArguments);
  frame[0] = kRequestSync;
  frame[1] = static_cast<uint8_t>(opcode);
  frame[2] = static_cast<uint8_t>(argument_length);
  frame[3] = sequence;
  // With 3 argument bytes, checked is 7: the CRC lands at bytes 7 and 8, and the frame is 9 bytes
  // long.
  const size_t checked = kRequestHeader + argument_length;
  common::store_be16(frame + checked, common::crc16_arc(frame, checked));
  return checked + kCheckSize;
}

ResponseCheck parse_response(const uint8_t* frame, Response* response) {
  if (frame[0] != kResponseSync) return ResponseCheck::Malformed;
  const size_t checked = kResponseFrame - kCheckSize;
  if (common::load_be16(frame + checked) != common::crc16_arc(frame, checked))
    return ResponseCheck::BadCheck;
  if (frame[5] > kMaxResults) return ResponseCheck::Malformed;
  response->sequence = frame[1];
  response->opcode = frame[2];
  response->status = common::load_be16(frame + 3);
  // Points into frame rather than copying, so the frame must outlive the response.
  response->results = frame + kResponseHeader;
  response->result_length = frame[5];
  return ResponseCheck::Ok;
}

}  // namespace kadrelwire
