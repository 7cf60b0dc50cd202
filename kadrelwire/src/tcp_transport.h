// The first-generation controller as a TCP server: requests and responses
// are the frames themselves, back to back on the stream.
#pragma once

#include <cstdint>

#include "ports.h"

namespace kadrelwire {

constexpr int kConnectTimeoutMs = 4000;
constexpr int kCloseWaitMs = 500;

// Connects the port; the caller holds the port's lock and has closed its
// earlier connection.
uint16_t tcp_open(Port& port, const char* host);

void tcp_close(Port& port);

}  // namespace kadrelwire
