// What a transport does for a transaction, as a table of functions: the
// transaction (transaction.cpp) is written once over it, and each transport
// fills it in its own file (tcp_transport.cpp, usb_transport.cpp).  Opening
// is not in the table: a TCP port is opened from a host name and a USB port
// from a product and serial number, by exports of their own.
#pragma once

#include <cstdint>

#include "platform/port_lock.h"
#include "port_table.h"

namespace linkwerk {

struct TransportOps {
  // Which of the port's locks orders the exchanges on this transport.
  platform::LockTransport lock;
  // Whether a failed transaction is counted in the settings.
  bool counts_failed_commands;
  // 0 when the port has an open connection on this transport, else the
  // status a command gets.
  uint16_t (*ready)(const Port& port);
  // Throws away what an earlier, failed exchange left behind, so that a late
  // answer is never taken for this command's.
  uint16_t (*discard)(Port& port, int timeout_ms);
  // Sends the request frame; may finish it first (a check byte).
  uint16_t (*send)(Port& port, uint8_t* request, int timeout_ms);
  // Reads and checks the answer to `request`; response[0] holds the report
  // ID the answer must carry.
  uint16_t (*receive)(Port& port, const uint8_t* request, uint8_t* response, int timeout_ms);
  // Ends the port's connection on this transport.
  uint16_t (*close)(Port& port);
};

extern const TransportOps kTcpTransport;
extern const TransportOps kUsbTransport;

inline const TransportOps& transport_of(const Port& port) {
  return port.transport == Transport::Tcp ? kTcpTransport : kUsbTransport;
}

}  // namespace linkwerk
