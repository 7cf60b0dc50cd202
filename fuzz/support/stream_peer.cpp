#include "stream_peer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

StreamPeer::StreamPeer(Responder& responder, WaitsForMore waits_for_more)
    : responder_(responder), waits_for_more_(waits_for_more) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    std::perror("socketpair");
    std::abort();
  }
  library_ = ends[0];
  peer_ = ends[1];
  thread_ = std::thread([this] { serve(); });
}

StreamPeer::~StreamPeer() {
  ::close(library_);
  thread_.join();
  ::close(peer_);
}

void StreamPeer::send_all(const Bytes& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    ssize_t n = ::send(peer_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// Every request arrives whole: the library sends it with one call and sends
// the next only after it has read the answer to this one.
void StreamPeer::serve() {
  uint8_t buffer[4096];
  bool hung_up = false;
  for (;;) {
    ssize_t n = ::recv(peer_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    if (hung_up) continue;
    const Bytes request(buffer, buffer + n);
    Bytes reply;
    bool answered = responder_.reply(request.data(), request.size(), &reply);
    if (answered) send_all(reply);
    if (!answered || waits_for_more_(request, reply)) {
      ::shutdown(peer_, SHUT_WR);
      hung_up = true;
    }
  }
}

}  // namespace fuzz
