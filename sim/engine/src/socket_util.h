// Small socket helpers shared by the faces.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

#include "unique_fd.h"

namespace vantorsim {

// Throws std::invalid_argument for anything but a dotted IPv4 address.
in_addr parse_ipv4(const std::string& address);

// Throws std::system_error naming `what` with the current errno.
[[noreturn]] void throw_errno(const std::string& what);

UniqueFd bound_socket(int type, const std::string& address, uint16_t port);
uint16_t local_port(int fd);

}  // namespace vantorsim
