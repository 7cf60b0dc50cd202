// What a transport does for a transaction, as a table of functions: the
// transaction (transaction.cpp) is written once over it, and each transport
// fills it in its own file (tcp_transport.cpp, usb_transport.cpp).  Opening
// is not in the table: a TCP port is opened from a host name and a USB port
// from a product and serial number, by exports of their own (tcp_port.cpp,
// usb_port.cpp).  Each exchange step returns 0 or a status, and none waits
// past the exchange's deadline.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/deadline.h"
#include "ports.h"

namespace kadrelwire {

using common::Deadline;

struct TransportOps {
  // Throws away input that arrived after an earlier exchange gave up on it,
  // so that a late answer is never taken for this command's.  A peer that
  // keeps sending cannot hold it past a bound or the deadline.
  uint16_t (*discard)(Port& port, const Deadline& deadline);
  uint16_t (*send)(Port& port, const uint8_t* frame, size_t length, const Deadline& deadline);
  // Reads one whole response frame (frame.h's kResponseFrame bytes).
  uint16_t (*receive)(Port& port, uint8_t* frame, const Deadline& deadline);
  // Ends the port's connection on this transport.
  void (*close)(Port& port);
};

extern const TransportOps kUsbTransport;
extern const TransportOps kTcpTransport;

// nullptr for a port that is not open.
inline const TransportOps* transport_of(const Port& port) {
  switch (port.transport) {
    case Transport::Usb: return &kUsbTransport;
    case Transport::Tcp: return &kTcpTransport;
    case Transport::None: break;
  }
  return nullptr;
}

}  // namespace kadrelwire
