// The one way every export talks to a controller: write the arguments, run
// the exchange on the port's transport, read the results.  The frames live
// in this object, on the caller's stack: an exchange allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "frame.h"

namespace kadrelwire {

constexpr int kStandardTimeoutMs = 4000;
constexpr int kSupplyTimeoutMs = 5000;
constexpr int kLongTimeoutMs = 6000;

class Command {
 public:
  explicit Command(Opcode opcode)
      : opcode_(opcode), arguments_(request_ + kRequestHeader, kMaxArguments) {}

  // The request carries exactly the bytes written here.
  common::ByteWriter& arguments() { return arguments_; }

  // Sends the request and waits for its answer.  0 when the controller
  // carried the command out and answered with exactly expected_results
  // result bytes (any number up to expected_results when exact is false);
  // otherwise the status.
  uint16_t run(uint8_t port, size_t expected_results, int timeout_ms, bool exact = true);

  // The results; meaningful only after run() returned 0.
  common::ByteReader results() const { return {results_, result_length_}; }
  const uint8_t* result_bytes() const { return results_; }
  size_t result_length() const { return result_length_; }

 private:
  Opcode opcode_;
  uint8_t request_[kMaxRequestFrame] = {};
  uint8_t response_[kResponseFrame] = {};
  common::ByteWriter arguments_;
  const uint8_t* results_ = nullptr;
  size_t result_length_ = 0;
};

}  // namespace kadrelwire
