// What a transaction needs from a transport.  Each returns 0 or a status.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/deadline.h"
#include "ports.h"

namespace kadrelwire {

using common::Deadline;

struct Link {
  // Drops input that arrived after an earlier exchange gave up on it.  A
  // peer that keeps sending cannot hold it past a bound or the deadline.
  uint16_t (*flush)(Port& port, const Deadline& deadline);
  uint16_t (*send)(Port& port, const uint8_t* frame, size_t length, const Deadline& deadline);
  // Reads one whole response frame (frame.h's kResponseFrame bytes).
  uint16_t (*receive)(Port& port, uint8_t* frame, const Deadline& deadline);
};

extern const Link kUsbLink;
extern const Link kTcpLink;

}  // namespace kadrelwire
