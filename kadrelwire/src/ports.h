// The process's 50 ports, each with at most one open connection to a
// controller.  A port's lock gives its threads turns: a command, an open and
// a close each hold it from start to end.
#pragma once

#include <cstdint>
#include <mutex>

#include "common/timeouts.h"

struct hid_device_;
typedef struct hid_device_ hid_device;

namespace kadrelwire {

constexpr unsigned kPortCount = 50;

enum class Transport { None, Usb, Tcp };

struct Port {
  std::timed_mutex lock;
  Transport transport = Transport::None;
  hid_device* device = nullptr;
  int socket = -1;
  uint8_t last_sequence = 0;

  // 1 to 255, so that no request carries the sequence of a rejection.
  uint8_t next_sequence() {
    last_sequence = static_cast<uint8_t>(last_sequence == 255 ? 1 : last_sequence + 1);
    return last_sequence;
  }
};

// The port's entry, or nullptr for a port of 50 or higher.
Port* port_entry(unsigned port);

// Holds a port's lock for one call, so every way out of it gives the lock
// back.  status() is 0 once the lock is held, otherwise the status to
// return.
class PortLockGuard {
 public:
  explicit PortLockGuard(uint8_t port);
  ~PortLockGuard();
  PortLockGuard(const PortLockGuard&) = delete;
  PortLockGuard& operator=(const PortLockGuard&) = delete;

  uint16_t status() const { return status_; }
  Port& port() { return *port_; }

 private:
  Port* port_;
  uint16_t status_;
};

// Closes whatever connection the port has.  The caller holds its lock.
void close_connection(Port& port);

}  // namespace kadrelwire
