// UDP sockets for the network search: each bound to one local address,
// allowed to broadcast, closed by its destructor, and waited on together.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorlib::platform {

enum class WaitResult { Ready, Timeout, Interrupted, Error };

class UdpSocket {
 public:
  UdpSocket() = default;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  ~UdpSocket();

  // Opens, allows broadcasts and binds to address (host byte order) with any
  // local port.  False when any step fails.
  bool open_bound(uint32_t address);

  // One datagram; false unless all of it was sent.
  bool send_to(uint32_t address, uint16_t port, const void* data, size_t length);

  // Receives one datagram, cut to capacity.  The length received, or -1.
  long receive(void* data, size_t capacity, uint32_t* sender);

 private:
  friend WaitResult wait_readable(UdpSocket* const* sockets, size_t count, uint32_t timeout_ms,
                                  WaitResult* each);
  int fd_ = -1;
};

// Waits at most timeout_ms until one of `count` sockets has a datagram or
// fails; null entries are left out.  On Ready, each[i] says which: Ready,
// Error, or Timeout for nothing yet.  Interrupted by a signal: the caller
// decides, against its own deadlines, whether to wait again.
WaitResult wait_readable(UdpSocket* const* sockets, size_t count, uint32_t timeout_ms,
                         WaitResult* each);

}  // namespace vantorlib::platform
