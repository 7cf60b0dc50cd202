// The process's 50 ports: which transport each uses and its open connection.
// Nothing here is shared between processes.
#pragma once

#include <cstdint>

#include "platform/port_lock.h"

struct hid_device_;
typedef struct hid_device_ hid_device;

namespace linkwerk {

constexpr unsigned kPortCount = 50;
constexpr uint16_t kHidReportLength = 121;
constexpr uint16_t kHidFeatureLength = 3;

enum class Transport : int32_t { Usb = 0, Tcp = 1 };

struct ReportEntry {
  uint8_t report_id = 0;
  uint16_t capacity = 0;
};

// The first byte of every frame comes from here.  Zero until the port is
// opened over USB, so TCP frames on a never-USB port begin with 0.
struct ReportTable {
  ReportEntry small_request;
  ReportEntry large_request;
  ReportEntry small_response;
  ReportEntry large_response;
  ReportEntry feature;
};

struct HidSlot {
  int32_t open = 0;
  hid_device* device = nullptr;
};

// What the TCP transport knows of its connection between transactions, so
// that an exchange that went well costs no more than the send and the read.
// A fork shares the socket with another process, which may leave bytes in it
// or change its time-out unseen: from then on nothing here is trusted.
struct TcpStreamState {
  // Nothing an earlier exchange did not take can be waiting in the socket.
  bool input_settled = false;
  // The socket's receive time-out as last set, or -1.
  int receive_timeout_ms = -1;
  // The process's fork count when the connection was made.
  unsigned forks_at_connect = 0;
};

struct Port {
  Transport transport = Transport::Usb;
  HidSlot hid;
  ReportTable reports;
  int socket = -1;  // the connected TCP socket, or -1
  TcpStreamState tcp;
  // The turns each transport's commands take, named after the controller
  // it was last opened to (a TCP address and port, a USB device), indexed
  // by platform::LockTransport.
  platform::LockName locks[2];
};

inline platform::LockName& lock_of(Port& port, platform::LockTransport transport) {
  return port.locks[static_cast<int>(transport)];
}

// The state of a connection just made: nothing is known of it yet.
TcpStreamState new_tcp_stream_state();

// The port's entry, or nullptr for a port of 50 or higher.
Port* port_entry(unsigned port);

}  // namespace linkwerk
