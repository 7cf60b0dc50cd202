// The one way every export talks to a controller: write the payload, run
// the transaction on the port's transport, read the answer.  The frames
// live in this object, on the caller's stack: a transaction allocates
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "command_table.h"
#include "frame.h"
#include "transaction.h"

namespace kadrelwire {

class Command {
 public:
  Command(uint8_t port, Opcode opcode);
  Command(const Command&) = delete;  // the payload writer points into this object
  Command& operator=(const Command&) = delete;

  // The request carries exactly the bytes written here, at most the
  // command's argument count in the command table.
  common::ByteWriter& payload() { return payload_; }

  // Sends the request on the port's transport and waits for its answer.
  // 0 when the controller carried the command out and answered with as
  // many result bytes as the command table gives; otherwise the status.
  // KDX8_INVALID_ARGUMENT_ERR, sending nothing, when the payload did not
  // fit.
  uint16_t run(int timeout_ms);
  // The same for a command whose request asks for asked_results bytes.
  uint16_t run(size_t asked_results, int timeout_ms);

  // The answer's results; meaningful only after run() returned 0.  A
  // decoder that reads more than the answer holds gets zeros and a failed
  // reader.
  common::ByteReader answer() const { return {results_, result_length_}; }
  const uint8_t* answer_bytes() const { return results_; }
  size_t answer_length() const { return result_length_; }

 private:
  uint16_t run_expecting(ExpectedResults expected, int timeout_ms);

  uint8_t port_;
  Opcode opcode_;
  CommandShape shape_;
  uint8_t request_[kMaxRequestFrame] = {};
  uint8_t response_[kResponseFrame] = {};
  common::ByteWriter payload_;
  const uint8_t* results_ = nullptr;
  size_t result_length_ = 0;
};

}  // namespace kadrelwire
