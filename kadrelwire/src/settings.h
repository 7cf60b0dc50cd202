// The user's settings that the library reads.  It never writes them: they
// belong to the user and to the second-generation library, which keeps the
// same value for the same controllers.
#pragma once

#include <cstdint>

namespace kadrelwire {

// "TCP Port", or KDX8_DEFAULT_TCP_PORT when it is missing, not a 32-bit
// value, or not a TCP port number.
uint16_t tcp_port_setting();

}  // namespace kadrelwire
