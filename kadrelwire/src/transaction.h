// One request and one response on a port, under the port's lock, and the
// time-outs commands use.  The caller writes the request's payload at
// request + kRequestHeader; request holds kMaxRequestFrame bytes and
// response kResponseFrame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/timeouts.h"
#include "frame.h"

namespace kadrelwire {

using common::kLongTimeoutMs;
using common::kStandardTimeoutMs;
using common::kSupplyTimeoutMs;

// How many result bytes the answer must carry: exactly `length`, or at most.
struct ExpectedResults {
  size_t length;
  bool exact;
};

// Seals the request, sends it and waits for the answer that carries its
// sequence; the whole exchange shares one budget of timeout_ms.  0 when
// the controller carried the command out and answered with the expected
// results, which *answer then points at inside response; otherwise the
// status.
uint16_t run_transaction(uint8_t port, Opcode opcode, uint8_t* request, size_t payload_length,
                         uint8_t* response, ExpectedResults expected, int timeout_ms,
                         Response* answer);

}  // namespace kadrelwire
