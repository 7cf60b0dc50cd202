// The controller's UDP responder: answers the discovery question "*IDN?;"
// (those 6 bytes and nothing more) arriving on the interface that carries
// the simulator's address, also when it was sent to that network's
// broadcast address.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "unique_fd.h"

namespace vantorsim {

class DiscoveryFace {
 public:
  using ReplyText = std::function<std::string()>;

  // Throws std::system_error or std::invalid_argument when the address is
  // not one of this host's or the port cannot be bound.  Port 0 picks one.
  DiscoveryFace(const std::string& address, uint16_t port, ReplyText reply);
  ~DiscoveryFace();
  DiscoveryFace(const DiscoveryFace&) = delete;
  DiscoveryFace& operator=(const DiscoveryFace&) = delete;

  uint16_t port() const { return port_; }

 private:
  void run();
  void answer_one();

  UniqueFd socket_;
  UniqueFd wake_;
  uint32_t address_;        // network order
  unsigned interface_ = 0;  // 0: any
  uint16_t port_ = 0;
  ReplyText reply_;
  std::thread thread_;
};

}  // namespace vantorsim
