// The few socket operations the TCP link needs, each bounded in time.  Every
// function returns 0 or a KDX8_* status.
#pragma once

#include <cstddef>
#include <cstdint>

#include "deadline.h"

namespace kadrelwire {
namespace platform {

// A dotted IPv4 address, or the first IPv4 address a name resolves to; in
// network byte order.
uint16_t resolve_ipv4(const char* host, uint32_t* address);

// A non-blocking, no-delay stream socket connected to address:tcp_port.
uint16_t connect_stream(uint32_t address, uint16_t tcp_port, int timeout_ms, int* socket);

// Reads and drops whatever is waiting, at most a bounded amount and never
// past the deadline; a closed connection is reported.
uint16_t drop_pending(int socket, const Deadline& deadline);

uint16_t send_all(int socket, const uint8_t* data, size_t length, const Deadline& deadline);

// Checks the deadline after every read, so a peer that trickles bytes
// cannot stretch the wait.
uint16_t receive_exact(int socket, uint8_t* data, size_t length, const Deadline& deadline);

// Half-closes, waits up to wait_ms for the peer to close, then closes.
void close_stream(int socket, int wait_ms);

}  // namespace platform
}  // namespace kadrelwire
