/*
 * Runs the far end of a socket pair on a background thread. begin publishes the responder and
 * sockets under the mutex and wakes that thread, which serves without the lock until the library's
 * end closes, then sets served_ to release end. Each begin needs its end before the next, because
 * there is one set of fields for the current connection.
 */
#include "stream_peer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace fuzz {
namespace {

void send_all(int socket, const Bytes& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    // MSG_NOSIGNAL turns a write to an end already closed into an error return instead of a
    // SIGPIPE that would kill the process.
    ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

StreamPeer::StreamPeer(WaitsForMore waits_for_more) : waits_for_more_(waits_for_more) {
  // The thread never leaves serve and uses this object throughout, so the object must live until
  // the process exits.
  std::thread([this] { serve(); }).detach();
}

int StreamPeer::begin(Responder& responder) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    std::perror("socketpair");
    std::abort();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  library_ = ends[0];
  peer_ = ends[1];
  served_ = false;
  responder_ = &responder;
  changed_.notify_all();
  return library_;
}

void StreamPeer::end() {
  std::unique_lock<std::mutex> lock(mutex_);
  ::close(library_);
  // The wait releases the mutex, which serve needs to set served_. The peer's descriptor is closed
  // only afterwards, so its number cannot be reused while recv still reads from it.
  changed_.wait(lock, [this] { return served_; });
  ::close(peer_);
}

void StreamPeer::serve() {
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return responder_ != nullptr; });
    Responder& responder = *responder_;
    const int peer = peer_;
    lock.unlock();
    serve_connection(responder, peer);
    lock.lock();
    responder_ = nullptr;
    served_ = true;
    changed_.notify_all();
  }
}

// Every request arrives whole: the library sends it with one call and sends
// the next only after it has read the answer to this one.  Serving ends when
// the library's end is closed.
void StreamPeer::serve_connection(Responder& responder, int peer) {
  uint8_t buffer[4096];
  bool hung_up = false;
  for (;;) {
    ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // After the hang-up, later requests are read and dropped until the library closes its end.
    if (hung_up) continue;
    const Bytes request(buffer, buffer + n);
    Bytes reply;
    bool answered = responder.reply(request.data(), request.size(), &reply);
    if (answered) send_all(peer, reply);
    if (!answered || waits_for_more_(request, reply)) {
      ::shutdown(peer, SHUT_WR);
      hung_up = true;
    }
  }
}

}  // namespace fuzz
