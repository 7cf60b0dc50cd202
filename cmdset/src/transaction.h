// One request and one response on a port, under the port's lock, and the
// layout of the frames they carry.  The caller builds the request (report
// byte, opcode, payload) and puts the expected report ID at response[0];
// both buffers are kFrameBufferSize.  On 0 the response buffer holds the
// answer frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "common/timeouts.h"
#include "tkcmdset.h"

namespace linkwerk {

using common::kLongTimeoutMs;
using common::kPortLockTimeoutMs;
using common::kStandardTimeoutMs;
using common::kSupplyTimeoutMs;

// Every frame: report byte, opcode, payload (on TCP then a check byte).
constexpr size_t kFrameBufferSize = 200;
constexpr size_t kReportOffset = 0;
constexpr size_t kOpcodeOffset = 1;
constexpr size_t kPayloadOffset = 2;

// The controller's marker for an error response in place of the opcode.
constexpr uint8_t kErrorResponseMarker = '*';

// The controller's status in an error response (bytes 2 and 3).  An error
// response never means success: one that says 0 is a malformed answer, and
// taking it for success would decode results from the error frame.
inline uint16_t error_frame_status(const uint8_t* frame) {
  uint16_t status = common::load_be16(frame + kPayloadOffset);
  return status != 0 ? status : uint16_t{TKCMDSET_INVALID_RESPONSE_ERR};
}

// `port` must be below kPortCount.
uint16_t run_transaction(unsigned port, uint8_t* request, uint8_t* response, int timeout_ms);

}  // namespace linkwerk
