/*
 * Wraps one IPv4 datagram socket per object and polls several of them together. A socket must be
 * opened with open_bound before it can send or receive; wait_readable then tells which sockets
 * have something to receive. Addresses and ports are in host byte order at this interface and are
 * converted only where the system structures are filled or read.
 */
#include "platform/udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vantorlib::platform {

namespace {

sockaddr_in ipv4_endpoint(uint32_t address, uint16_t port) {
  sockaddr_in endpoint{};
  endpoint.sin_family = AF_INET;
  endpoint.sin_addr.s_addr = htonl(address);
  endpoint.sin_port = htons(port);
  return endpoint;
}

}  // namespace

UdpSocket::~UdpSocket() {
  if (fd_ < 0) return;
  shutdown(fd_, SHUT_RDWR);
  close(fd_);
}

bool UdpSocket::open_bound(uint32_t address) {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  const int enable = 1;
  // On failure here or in bind the descriptor stays in fd_, and the destructor closes it.
  if (setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &enable, sizeof enable) != 0) return false;
  // Port 0 lets the system pick a free local port.
  const sockaddr_in local = ipv4_endpoint(address, 0);
  return bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool UdpSocket::send_to(uint32_t address, uint16_t port, const void* data, size_t length) {
  const sockaddr_in remote = ipv4_endpoint(address, port);
  const ssize_t sent = sendto(fd_, data, length, MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
  // A failed sendto returns -1, which never equals the length and so also gives false.
  return sent == static_cast<ssize_t>(length);
}

WaitResult wait_readable(UdpSocket* const* sockets, size_t count, uint32_t timeout_ms,
                         WaitResult* each) {
  constexpr size_t kMostSockets = 16;
  if (count > kMostSockets) return WaitResult::Error;
  pollfd watched[kMostSockets];
  for (size_t i = 0; i < count; ++i) {
    // poll passes over a negative descriptor.
    watched[i] = {sockets[i] != nullptr ? sockets[i]->fd_ : -1, POLLIN, 0};
  }
  const int ready = poll(watched, count, static_cast<int>(timeout_ms));
  // On Timeout, Interrupted and Error the function returns before each is filled, so its entries
  // count only after Ready.
  if (ready == 0) return WaitResult::Timeout;
  if (ready < 0) return errno == EINTR ? WaitResult::Interrupted : WaitResult::Error;
  for (size_t i = 0; i < count; ++i) {
    const short events = watched[i].revents;
    // POLLIN is tested first, so a socket that reports both a datagram and an error counts as
    // Ready and its datagram can still be read.
    each[i] = events == 0              ? WaitResult::Timeout
              : (events & POLLIN) != 0 ? WaitResult::Ready
                                       : WaitResult::Error;
  }
  return WaitResult::Ready;
}

long UdpSocket::receive(void* data, size_t capacity, uint32_t* sender) {
  sockaddr_in remote{};
  socklen_t remote_length = sizeof remote;
  const ssize_t received =
      recvfrom(fd_, data, capacity, 0, reinterpret_cast<sockaddr*>(&remote), &remote_length);
  // After a failure sender is not written.
  if (received < 0) return -1;
  *sender = ntohl(remote.sin_addr.s_addr);
  return static_cast<long>(received);
}

}  // namespace vantorlib::platform
