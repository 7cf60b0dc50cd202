// The one way every command export talks to a controller: build a request
// frame from the port's report table, run the transaction of the port's
// transport, and read the answer's payload.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bytes.h"

namespace linkwerk {

// Which report-table entry a frame uses: a small one holds a payload of at
// most 18 bytes, a large one up to 118.
enum class Entry : uint8_t { Small, Large };

constexpr int kStandardTimeoutMs = 4000;
constexpr int kSupplyTimeoutMs = 5000;
constexpr int kLongTimeoutMs = 6000;

constexpr size_t kFrameBufferSize = 200;
constexpr size_t kPayloadOffset = 2;

// A command's two frames live in this object, on the caller's stack: a
// transaction allocates nothing.
class Command {
 public:
  Command(uint8_t port, uint8_t opcode, Entry request, Entry response);

  // Writes the request payload, starting after the report byte and opcode.
  common::ByteWriter payload() { return {request_ + kPayloadOffset, kFrameBufferSize - kPayloadOffset - 1}; }

  // Runs the command on the port's transport.  Returns the transaction's
  // status; TKUSB_INVALID_PORT_ERR for a port of 50 or higher, without
  // taking any lock.
  uint16_t run(int timeout_ms);

  // The response payload; meaningful only after run() returned 0.
  common::ByteReader answer() const {
    return {response_ + kPayloadOffset, kFrameBufferSize - kPayloadOffset};
  }
  const uint8_t* response_frame() const { return response_; }

 private:
  uint8_t port_;
  uint8_t request_[kFrameBufferSize];
  uint8_t response_[kFrameBufferSize];
};

}  // namespace linkwerk
