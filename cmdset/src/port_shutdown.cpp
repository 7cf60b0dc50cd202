// Closing a port on its current transport.  TCP says goodbye properly: the
// sending side is shut, the controller's last bytes are read until it hangs
// up too, so it sees an orderly close rather than a reset.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "command.h"
#include "platform/clock.h"
#include "port_control.h"
#include "port_table.h"
#include "tkcmdset.h"

namespace linkwerk {
namespace {

constexpr size_t kDrainChunk = 512;

// A controller that never hangs up must not keep the caller forever: after
// the usual transaction time-out the socket is closed anyway.
uint16_t drain_until_closed(int socket) {
  uint8_t scratch[kDrainChunk];
  const int64_t deadline = platform::monotonic_ms() + kStandardTimeoutMs;
  for (;;) {
    int64_t left = deadline - platform::monotonic_ms();
    if (left <= 0) return 0;
    pollfd waiting{socket, POLLIN, 0};
    int ready = poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return TKTCP_SOCKET_ERR;
    if (ready <= 0) continue;
    ssize_t n = recv(socket, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n == 0) return 0;
    if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return TKTCP_SOCKET_ERR;
    }
  }
}

uint16_t close_tcp_port(Port& entry) {
  if (entry.socket < 0) return TKTCP_INVALID_PORT_ERR;
  if (shutdown(entry.socket, SHUT_WR) != 0) return TKTCP_SOCKET_ERR;
  uint16_t status = drain_until_closed(entry.socket);
  // Linux frees the descriptor even when close reports an error, so the
  // slot is cleared either way; keeping it would close a reused number later.
  if (close(entry.socket) != 0) status = TKTCP_SOCKET_ERR;
  entry.socket = -1;
  return status;
}

}  // namespace
}  // namespace linkwerk

extern "C" TKCMDSET_API uint16_t tkcmdset_shutdown(uint8_t port) {
  using namespace linkwerk;
  Port* entry = port_entry(port);
  if (entry == nullptr) return TKUSB_INVALID_PORT_ERR;
  if (entry->transport == Transport::Tcp) return close_tcp_port(*entry);
  close_usb_port(*entry);
  return 0;
}
