// One request and one response on a port, under the port's lock.  The
// caller has built the request (report byte, opcode, payload) and put the
// expected report ID at response[0]; both buffers are kFrameBufferSize.
// On 0 the response buffer holds the answer frame.
#pragma once

#include <cstdint>

#include "common/bytes.h"
#include "tkcmdset.h"

namespace linkwerk {

uint16_t tcp_transaction(unsigned port, uint8_t* request, uint8_t* response, int timeout_ms);
uint16_t usb_transaction(unsigned port, uint8_t* request, uint8_t* response, int timeout_ms);

// The controller's marker for an error response in place of the opcode.
constexpr uint8_t kErrorResponseMarker = '*';

// The controller's status in an error response (bytes 2 and 3).  An error
// response never means success: one that says 0 is a malformed answer, and
// taking it for success would decode results from the error frame.
inline uint16_t error_frame_status(const uint8_t* frame) {
  uint16_t status = common::load_be16(frame + 2);
  return status != 0 ? status : uint16_t{TKCMDSET_INVALID_RESPONSE_ERR};
}

constexpr int kPortLockTimeoutMs = 2000;

}  // namespace linkwerk
