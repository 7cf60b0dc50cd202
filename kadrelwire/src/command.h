// The one way every export talks to a controller: write the arguments, run
// the exchange on the port's transport, read the results.  The frames live
// in this object, on the caller's stack: an exchange allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "command_table.h"
#include "frame.h"

namespace kadrelwire {

constexpr int kStandardTimeoutMs = 4000;
constexpr int kSupplyTimeoutMs = 5000;
constexpr int kLongTimeoutMs = 6000;

class Command {
 public:
  explicit Command(Opcode opcode);
  Command(const Command&) = delete;  // the argument writer points into this object
  Command& operator=(const Command&) = delete;

  // The request carries exactly the bytes written here, at most the
  // command's argument count in the command table.
  common::ByteWriter& arguments() { return arguments_; }

  // Sends the request and waits for its answer.  0 when the controller
  // carried the command out and answered with as many result bytes as the
  // command table gives; otherwise the status.  KDX8_INVALID_ARGUMENT_ERR,
  // sending nothing, when the arguments did not fit.
  uint16_t run(uint8_t port, int timeout_ms);
  // The same for a command whose request asks for asked_results bytes.
  uint16_t run(uint8_t port, size_t asked_results, int timeout_ms);

  // The results; meaningful only after run() returned 0.  A decoder that
  // reads more than the answer holds gets zeros and a failed reader.
  common::ByteReader results() const { return {results_, result_length_}; }
  const uint8_t* result_bytes() const { return results_; }
  size_t result_length() const { return result_length_; }

 private:
  uint16_t exchange(uint8_t port, size_t expected_results, bool exact, int timeout_ms);

  Opcode opcode_;
  CommandShape shape_;
  uint8_t request_[kMaxRequestFrame] = {};
  uint8_t response_[kResponseFrame] = {};
  common::ByteWriter arguments_;
  const uint8_t* results_ = nullptr;
  size_t result_length_ = 0;
};

}  // namespace kadrelwire
