// The process's 50 ports, each with at most one open connection to a
// controller.  A port's mutex gives its threads turns: a command, an open and
// a close each hold it from start to end.
#pragma once

#include <cstdint>
#include <mutex>

struct hid_device_;
typedef struct hid_device_ hid_device;

namespace kadrelwire {

constexpr unsigned kPortCount = 50;
constexpr int kPortWaitMs = 2000;

enum class Transport { None, Usb, Tcp };

struct Port {
  std::timed_mutex turn;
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

// Holds a port's turn for one call.  status() is 0 once the turn is held,
// otherwise the status to return.
class PortTurn {
 public:
  explicit PortTurn(uint8_t port);
  ~PortTurn();
  PortTurn(const PortTurn&) = delete;
  PortTurn& operator=(const PortTurn&) = delete;

  uint16_t status() const { return status_; }
  Port& port() { return *port_; }

 private:
  Port* port_;
  uint16_t status_;
};

// Closes whatever connection the port has.  The caller holds its turn.
void close_connection(Port& port);

}  // namespace kadrelwire
