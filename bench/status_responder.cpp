/*
 * Both ends of a fixed-size status exchange over loopback TCP. The constructor opens the listener
 * and starts its threads; each thread accepts one client, records the descriptor under the mutex,
 * and answers requests until a read or write fails. The destructor wakes the threads, joins them,
 * and only then closes the descriptors. The client functions use the same sizes and read and write
 * loops, so both ends agree on where a message stops.
 */
#include "status_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "common/crc.h"
#include "vantorsim/loopback_listener.h"

namespace bench {

namespace {

constexpr size_t kStatusRequestSize = 3;
constexpr size_t kStatusAnswerSize = 5;

// The request a TCP-only port sends for the status word, check byte included.
const uint8_t kStatusRequest[kStatusRequestSize] = {0x00, 0x02, 0x0E};

void no_delay(int socket) {
  int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// TCP keeps no message boundaries, so one recv may bring only part of a message. A closed peer (0)
// ends the loop like an error does.
bool read_exactly(int socket, uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = recv(socket, data, size, 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool write_all(int socket, const uint8_t* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE would
    // end the process.
    ssize_t n = send(socket, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// True means that five bytes came back; their contents are not compared.
bool exchange_status(int socket) {
  uint8_t answer[kStatusAnswerSize];
  return write_all(socket, kStatusRequest, sizeof kStatusRequest) &&
         read_exactly(socket, answer, sizeof answer);
}

int connect_loopback(uint16_t port) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(s);
    return -1;
  }
  no_delay(s);
  return s;
}

StatusResponder::StatusResponder(int connections) {
  listener_ = vantorsim::testing::listen_on_loopback(0, connections);
  if (listener_ < 0) throw std::runtime_error("cannot listen on loopback");
  port_ = vantorsim::testing::bound_port(listener_);
  for (int i = 0; i < connections; ++i) threads_.emplace_back([this] { serve(); });
}

// Shutting the sockets down wakes every thread from its accept or read.
StatusResponder::~StatusResponder() {
  shutdown(listener_, SHUT_RDWR);
  {
    std::lock_guard<std::mutex> guard(peers_mutex_);
    for (int peer : peers_) shutdown(peer, SHUT_RDWR);
  }
  for (std::thread& thread : threads_) thread.join();
  for (int peer : peers_) close(peer);
  close(listener_);
}

void StatusResponder::serve() {
  int peer = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return;
  {
    std::lock_guard<std::mutex> guard(peers_mutex_);
    peers_.push_back(peer);
  }
  no_delay(peer);
  uint8_t request[kStatusRequestSize];
  uint8_t answer[kStatusAnswerSize] = {0x00, 0x02, 0x00, 0x05, 0x00};
  while (read_exactly(peer, request, sizeof request)) {
    answer[0] = request[0];
    // The check byte covers the four bytes before it, so it is computed after the first byte has
    // been copied from the request.
    answer[4] = common::crc8(answer, 4);
    if (!write_all(peer, answer, sizeof answer)) break;
  }
  // The client's close is answered at once, as a controller does; the
  // descriptor itself is closed by the destructor, once no thread uses it.
  shutdown(peer, SHUT_RDWR);
}

}  // namespace bench
