// The least a controller can be: a thread per connection that answers every
// 3-byte status request with a valid 5-byte status answer.  The library's
// transaction and the bare socket exchange both talk to it, so the gap
// between them is what the library adds and nothing of a simulator.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

constexpr size_t kStatusRequestSize = 3;
constexpr size_t kStatusAnswerSize = 5;

// The request a TCP-only port sends for the status word, check byte included.
extern const uint8_t kStatusRequest[kStatusRequestSize];

class StatusResponder {
 public:
  // Listens on loopback and serves up to `connections` clients at once.
  explicit StatusResponder(int connections = 1);
  ~StatusResponder();
  StatusResponder(const StatusResponder&) = delete;
  StatusResponder& operator=(const StatusResponder&) = delete;

  uint16_t port() const { return port_; }

 private:
  void serve();

  int listener_ = -1;
  uint16_t port_ = 0;
  std::mutex peers_mutex_;
  std::vector<int> peers_;
  std::vector<std::thread> threads_;
};

// A plain blocking client connection to the responder, without delay.
int connect_loopback(uint16_t port);
bool write_all(int socket, const uint8_t* data, size_t size);
bool read_exactly(int socket, uint8_t* data, size_t size);

}  // namespace bench
