// The first-generation controller as a TCP server: requests and responses
// are the frames themselves, back to back on the stream.
#pragma once

#include <cstdint>

#include "common/stream_socket.h"

namespace kadrelwire {

// The library's status for a result of the socket layer, for the exchange
// and for the connect alike.
uint16_t stream_status(common::StreamResult result);

}  // namespace kadrelwire
