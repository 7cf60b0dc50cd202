// Opening a TCP port: the controller's address, with the TCP port from the
// address or else from the user's settings, and a bounded connect.
#include "common/host_port.h"
#include "common/stream_socket.h"
#include "kdx8.h"
#include "ports.h"
#include "settings.h"
#include "tcp_transport.h"

namespace kadrelwire {
namespace {

constexpr int kConnectTimeoutMs = 4000;

// The caller holds the port's lock and has closed its earlier connection.
uint16_t tcp_open(Port& port, const char* host) {
  // As the second generation takes it: a port after the address is for
  // this connection only.
  char name[common::kHostTextSize];
  uint16_t tcp_port = 0;
  if (!common::split_host_port(host, name, &tcp_port)) return KDX8_BAD_HOST_ERR;
  if (tcp_port == 0) tcp_port = tcp_port_setting();
  uint32_t address = 0;
  uint16_t status = stream_status(common::resolve_ipv4(name, &address));
  if (status != KDX8_OK) return status;
  status =
      stream_status(common::connect_stream(address, tcp_port, kConnectTimeoutMs, &port.socket));
  if (status == KDX8_OK) port.transport = Transport::Tcp;
  return status;
}

}  // namespace
}  // namespace kadrelwire

using namespace kadrelwire;

extern "C" KDX8_API uint16_t kdx8_connect(uint8_t port, const char* /*reserved*/,
                                          const char* host) {
  if (port_entry(port) == nullptr) return KDX8_INVALID_PORT_ERR;
  if (host == nullptr) return KDX8_INVALID_ARGUMENT_ERR;
  PortLockGuard lock(port);
  if (lock.status() != KDX8_OK) return lock.status();
  close_connection(lock.port());
  return tcp_open(lock.port(), host);
}
