#include "ports.h"

#include <chrono>

#include "kdx8.h"
#include "transport.h"

namespace kadrelwire {
namespace {

Port g_ports[kPortCount];

}  // namespace

Port* port_entry(unsigned port) { return port < kPortCount ? &g_ports[port] : nullptr; }

PortLockGuard::PortLockGuard(uint8_t port) : port_(port_entry(port)), status_(KDX8_OK) {
  if (port_ == nullptr) {
    status_ = KDX8_INVALID_PORT_ERR;
    return;
  }
  bool held = false;
  try {
    held = port_->lock.try_lock_for(std::chrono::milliseconds(common::kPortLockTimeoutMs));
  } catch (...) {
    // No exception may leave the library; a lock that cannot be taken is a
    // port that stays busy.
  }
  if (!held) {
    port_ = nullptr;
    status_ = KDX8_PORT_BUSY_ERR;
  }
}

PortLockGuard::~PortLockGuard() {
  if (port_ != nullptr) port_->lock.unlock();
}

void close_connection(Port& port) {
  if (const TransportOps* transport = transport_of(port)) transport->close(port);
  port.transport = Transport::None;
}

}  // namespace kadrelwire
