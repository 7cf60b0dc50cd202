// The few operations a controller's TCP stream needs, each bounded in time.
// Each library maps the result onto its own status codes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/deadline.h"

namespace common {

enum class StreamResult {
  Ok,
  BadHost,
  SocketFailed,
  ConnectFailed,
  ConnectTimedOut,
  Closed,
  SendFailed,
  ReceiveFailed,
  TimedOut,
};

// A dotted IPv4 address, or the first IPv4 address a name resolves to; in
// network byte order.
StreamResult resolve_ipv4(const char* host, uint32_t* address);

// A non-blocking, no-delay stream socket connected to address:tcp_port.
StreamResult connect_stream(uint32_t address, uint16_t tcp_port, int timeout_ms, int* socket);

// Reads and drops whatever is waiting: one read that finds nothing is the
// whole cost when nothing is stale, and a peer that keeps streaming is left
// after 64 reads or the deadline; a closed connection is reported.
StreamResult drop_pending(int socket, const Deadline& deadline);

StreamResult send_all(int socket, const uint8_t* data, size_t length, const Deadline& deadline);

// One read of up to `length` bytes, waiting only while nothing has arrived;
// *got says how many came.
StreamResult receive_some(int socket, uint8_t* data, size_t length, const Deadline& deadline,
                          size_t* got);

// Checks the deadline after every read, so a peer that trickles bytes
// cannot stretch the wait.
StreamResult receive_exact(int socket, uint8_t* data, size_t length, const Deadline& deadline);

// Reads and drops until the peer hangs up or the deadline passes (Ok both).
StreamResult drain_until_closed(int socket, const Deadline& deadline);

// Half-closes, waits up to wait_ms for the peer to close, then closes.
void close_stream(int socket, int wait_ms);

}  // namespace common
