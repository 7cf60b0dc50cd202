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

// The bare exchange: the status request sent, its answer read whole.
bool exchange_status(int socket);

}  // namespace bench
