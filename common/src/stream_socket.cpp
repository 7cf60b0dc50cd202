/*
 * Runs a TCP exchange on non-blocking calls: an operation is tried first, and wait_for polls for
 * the time left only when it would block. The address from resolve_ipv4 goes unchanged into
 * connect_stream, whose descriptor belongs to the caller until close_stream. receive_exact repeats
 * receive_some under one deadline, and close_stream relies on drain_until_closed.
 */
#include "common/stream_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace common {
namespace {

// 64 reads of 512 bytes: far more than a controller ever leaves behind.
constexpr int kMaxStaleReads = 64;
constexpr size_t kScrapSize = 512;

// poll that survives signals without losing the budget.
int wait_for(int socket, short events, const Deadline& deadline) {
  for (;;) {
    pollfd entry = {socket, events, 0};
    // The time left is asked again after a signal, so interruptions do not extend the wait. It is
    // never negative, which poll would take as waiting forever.
    int ready = ::poll(&entry, 1, deadline.remaining_ms());
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ready;
    // This can hold POLLERR or POLLHUP, which poll reports unasked; the callers learn the actual
    // error from their next socket call.
    return entry.revents;
  }
}

}  // namespace

StreamResult resolve_ipv4(const char* host, uint32_t* address) {
  if (host == nullptr || host[0] == '\0') return StreamResult::BadHost;
  in_addr dotted{};
  // A dotted address is settled here without a name lookup.
  if (::inet_pton(AF_INET, host, &dotted) == 1) {
    *address = dotted.s_addr;
    return StreamResult::Ok;
  }
  addrinfo hints{};
  // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
    return StreamResult::BadHost;
  *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return StreamResult::Ok;
}

StreamResult connect_stream(uint32_t address, uint16_t tcp_port, int timeout_ms, int* socket) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return StreamResult::SocketFailed;
  int one = 1;
  // Without this, a small request could be held back until earlier data is acknowledged.
  if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) {
    ::close(fd);
    return StreamResult::SocketFailed;
  }
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(tcp_port);
  peer.sin_addr.s_addr = address;
  StreamResult status = StreamResult::Ok;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    // An interrupted connect goes on in the background, like one in progress.
    if (errno != EINPROGRESS && errno != EINTR) {
      status = StreamResult::ConnectFailed;
    } else {
      Deadline deadline(timeout_ms);
      int events = wait_for(fd, POLLOUT, deadline);
      // A socket also becomes writable when its connect fails, so readiness proves nothing;
      // SO_ERROR must read 0 as well.
      int error = 0;
      socklen_t size = sizeof error;
      if (events == 0)
        status = StreamResult::ConnectTimedOut;
      else if (events < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 ||
               error != 0)
        status = StreamResult::ConnectFailed;
    }
  }
  if (status != StreamResult::Ok) {
    ::close(fd);
    return status;
  }
  *socket = fd;
  return StreamResult::Ok;
}

StreamResult drop_pending(int socket, const Deadline& deadline) {
  uint8_t scrap[kScrapSize];
  for (int reads = 0; reads < kMaxStaleReads; ++reads) {
    ssize_t got = ::recv(socket, scrap, sizeof scrap, MSG_DONTWAIT);
    if (got > 0) {
      // Running out of time here still ends in Ok, because leftover bytes are not a failure in
      // themselves.
      if (deadline.expired()) break;
      continue;
    }
    if (got == 0) return StreamResult::Closed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return StreamResult::Ok;
    return StreamResult::ReceiveFailed;
  }
  // Whatever still streams in is read as the next answer, which the
  // caller's exchange refuses within its own deadline.
  return StreamResult::Ok;
}

StreamResult send_all(int socket, const uint8_t* data, size_t length, const Deadline& deadline) {
  size_t sent = 0;
  while (sent < length) {
    // MSG_NOSIGNAL turns a write to a broken connection into an error return; otherwise SIGPIPE
    // would by default end the process.
    ssize_t n = ::send(socket, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return StreamResult::SendFailed;
    int events = wait_for(socket, POLLOUT, deadline);
    // Part of the data may already have gone out, and the caller is not told how much.
    if (events == 0) return StreamResult::TimedOut;
    if (events < 0) return StreamResult::SendFailed;
  }
  return StreamResult::Ok;
}

StreamResult receive_some(int socket, uint8_t* data, size_t length, const Deadline& deadline,
                          size_t* got) {
  for (;;) {
    // Reading comes before waiting, so bytes that have already arrived are delivered even when the
    // deadline has passed. length must not be 0, since recv would then return 0 and be taken for a
    // closed connection.
    ssize_t n = ::recv(socket, data, length, MSG_DONTWAIT);
    if (n > 0) {
      *got = static_cast<size_t>(n);
      return StreamResult::Ok;
    }
    if (n == 0) return StreamResult::Closed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return StreamResult::ReceiveFailed;
    int events = wait_for(socket, POLLIN, deadline);
    if (events == 0) return StreamResult::TimedOut;
    if (events < 0) return StreamResult::ReceiveFailed;
  }
}

StreamResult receive_exact(int socket, uint8_t* data, size_t length, const Deadline& deadline) {
  size_t got = 0;
  while (got < length) {
    size_t n = 0;
    StreamResult result = receive_some(socket, data + got, length - got, deadline, &n);
    if (result != StreamResult::Ok) return result;
    got += n;
    // Only an incomplete read can time out: of 10 bytes, a late tenth still gives Ok, while
    // stopping at 9 gives TimedOut.
    if (got < length && deadline.expired()) return StreamResult::TimedOut;
  }
  return StreamResult::Ok;
}

StreamResult drain_until_closed(int socket, const Deadline& deadline) {
  uint8_t scrap[kScrapSize];
  // The deadline is checked before every wait: a peer that keeps sending
  // would otherwise always find the socket ready.
  while (!deadline.expired()) {
    int events = wait_for(socket, POLLIN, deadline);
    if (events == 0) return StreamResult::Ok;
    if (events < 0) return StreamResult::ReceiveFailed;
    ssize_t n = ::recv(socket, scrap, sizeof scrap, MSG_DONTWAIT);
    if (n == 0) return StreamResult::Ok;
    // Readiness without data, or a signal, just goes round again to the deadline check.
    if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
      return StreamResult::ReceiveFailed;
  }
  return StreamResult::Ok;
}

void close_stream(int socket, int wait_ms) {
  // Shutting down only the sending side tells the peer that no more is coming while its last bytes
  // can still be read. Closing with unread data could reset the connection instead. The outcome of
  // the drain is ignored, as the descriptor is closed either way.
  if (::shutdown(socket, SHUT_WR) == 0) drain_until_closed(socket, Deadline(wait_ms));
  ::close(socket);
}

}  // namespace common
