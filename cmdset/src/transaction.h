// One request and one response on a port, under the port's lock.  The
// caller has built the request (report byte, opcode, payload) and put the
// expected report ID at response[0]; both buffers are kFrameBufferSize.
// On 0 the response buffer holds the answer frame.
#pragma once

#include <cstdint>

namespace linkwerk {

uint16_t tcp_transaction(unsigned port, uint8_t* request, uint8_t* response, int timeout_ms);
uint16_t usb_transaction(unsigned port, uint8_t* request, uint8_t* response, int timeout_ms);

// The controller's marker for an error response in place of the opcode.
constexpr uint8_t kErrorResponseMarker = '*';

constexpr int kPortLockTimeoutMs = 2000;

}  // namespace linkwerk
