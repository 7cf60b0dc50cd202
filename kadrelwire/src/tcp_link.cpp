/*
 * Connects the generic transaction steps to a TCP socket. tcp_open() resolves and connects,
 * kTcpLink then moves frames over port.socket, and tcp_close() ends the connection.
 */
#include "tcp_link.h"

#include "frame.h"
#include "kdx8.h"
#include "link.h"
#include "platform/settings.h"
#include "platform/socket.h"

namespace kadrelwire {
namespace {

uint16_t flush(Port& port, const Deadline& deadline) {
  return platform::drop_pending(port.socket, deadline);
}

uint16_t send(Port& port, const uint8_t* frame, size_t length, const Deadline& deadline) {
  return platform::send_all(port.socket, frame, length, deadline);
}

uint16_t receive(Port& port, uint8_t* frame, const Deadline& deadline) {
  // Responses have a fixed size, so the whole frame is read at once without looking at its length
  // byte.
  return platform::receive_exact(port.socket, frame, kResponseFrame, deadline);
}

}  // namespace

const Link kTcpLink = {flush, send, receive};

uint16_t tcp_open(Port& port, const char* host) {
  uint32_t address = 0;
  uint16_t status = platform::resolve_ipv4(host, &address);
  if (status != KDX8_OK) return status;
  status = platform::connect_stream(address, platform::tcp_port_setting(), kConnectTimeoutMs,
                                    &port.socket);
  // Set only once connected, so a failed attempt doesn't mark the port as TCP.
  if (status == KDX8_OK) port.transport = Transport::Tcp;
  return status;
}

void tcp_close(Port& port) {
  if (port.socket >= 0) platform::close_stream(port.socket, kCloseWaitMs);
  // Resetting to -1 makes a repeated close harmless and keeps a reused descriptor from being
  // closed.
  port.socket = -1;
}

}  // namespace kadrelwire
