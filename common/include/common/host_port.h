// A controller's address as callers write it: "ADDRESS" or "ADDRESS:PORT",
// where the port, when given, replaces the stored TCP port for that one
// connection.
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

// Room for a host name and its terminator.
constexpr size_t kHostTextSize = 256;

// Copies the address part of text into host and sets *tcp_port to the port
// given after the colon, or 0 when none is.  False for a text that is no
// IPv4 address or host name with an optional port: empty, too long, a port
// that is not 1 to 65535, or an IPv6 form ("[::1]:1240", "::1").
bool split_host_port(const char* text, char (&host)[kHostTextSize], uint16_t* tcp_port);

}  // namespace common
