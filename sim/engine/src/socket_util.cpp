/*
 * Opens IPv4 sockets for the faces and turns failures to parse, create, bind or query into
 * exceptions, so a descriptor that comes back is already bound.
 */
#include "socket_util.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace vantorsim {

in_addr parse_ipv4(const std::string& address) {
  in_addr parsed{};
  if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
    throw std::invalid_argument("not an IPv4 address: " + address);
  }
  return parsed;
}

void throw_errno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

UniqueFd bound_socket(int type, const std::string& address, uint16_t port) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr = parse_ipv4(address);
  where.sin_port = htons(port);
  // Both flags are set in the creating call, leaving no gap in which another thread's fork and
  // exec could inherit the descriptor.
  UniqueFd fd(::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) throw_errno("socket");
  int one = 1;
  // A restarted simulator must get its port back while old connections of
  // its predecessor linger in TIME_WAIT.
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
    throw_errno("bind " + address + ":" + std::to_string(port));
  }
  return fd;
}

// Asks the kernel, because a socket bound with port 0 learns its real port only there.
uint16_t local_port(int fd) {
  sockaddr_in where{};
  socklen_t size = sizeof where;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
    throw_errno("getsockname");
  }
  return ntohs(where.sin_port);
}

}  // namespace vantorsim
