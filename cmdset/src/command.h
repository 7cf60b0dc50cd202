// The one way every command export talks to a controller: build a request
// frame from the port's report table, run the transaction of the port's
// transport, and read the answer's payload.
#pragma once

#include <cstddef>
#include <cstdint>

#include "command_table.h"
#include "common/bytes.h"
#include "transaction.h"

namespace linkwerk {

// A command's two frames live in this object, on the caller's stack: a
// transaction allocates nothing.
class Command {
 public:
  // The report entries of both frames follow from the opcode's lengths in
  // the command table.
  Command(uint8_t port, uint8_t opcode);
  Command(const Command&) = delete;  // the payload writer points into this object
  Command& operator=(const Command&) = delete;

  // Writes the request payload, starting after the report byte and opcode.
  common::ByteWriter& payload() { return payload_; }

  // Runs the command on the port's transport.  Returns the transaction's
  // status; TKUSB_INVALID_PORT_ERR for a port of 50 or higher, without
  // taking any lock; TKCMDSET_INVALID_PARAM_ERR, sending nothing, when the
  // payload did not fit the frame.
  uint16_t run(int timeout_ms);

  // The response payload; meaningful only after run() returned 0.  A
  // decoder that reads past the frame gets zeros and a failed reader.
  common::ByteReader answer() const {
    return {response_ + kPayloadOffset, kFrameBufferSize - kPayloadOffset};
  }
  const uint8_t* response_frame() const { return response_; }

 private:
  uint8_t port_;
  uint8_t request_[kFrameBufferSize];
  uint8_t response_[kFrameBufferSize];
  common::ByteWriter payload_{request_ + kPayloadOffset, kFrameBufferSize - kPayloadOffset - 1};
};

}  // namespace linkwerk
