#include "tcp_transport.h"

#include "common/host_port.h"
#include "common/stream_socket.h"
#include "frame.h"
#include "kdx8.h"
#include "settings.h"
#include "transport.h"

namespace kadrelwire {
namespace {

using common::StreamResult;

uint16_t to_status(StreamResult result) {
  switch (result) {
    case StreamResult::Ok: return KDX8_OK;
    case StreamResult::BadHost: return KDX8_BAD_HOST_ERR;
    case StreamResult::SocketFailed: return KDX8_SOCKET_ERR;
    case StreamResult::ConnectFailed: return KDX8_CONNECT_ERR;
    case StreamResult::ConnectTimedOut: return KDX8_CONNECT_TIMEOUT_ERR;
    case StreamResult::Closed: return KDX8_CONNECTION_CLOSED_ERR;
    case StreamResult::SendFailed: return KDX8_SEND_ERR;
    case StreamResult::ReceiveFailed: return KDX8_RECEIVE_ERR;
    case StreamResult::TimedOut: return KDX8_TIMEOUT_ERR;
  }
  return KDX8_SOCKET_ERR;
}

uint16_t discard_pending_input(Port& port, const Deadline& deadline) {
  return to_status(common::drop_pending(port.socket, deadline));
}

uint16_t send(Port& port, const uint8_t* frame, size_t length, const Deadline& deadline) {
  return to_status(common::send_all(port.socket, frame, length, deadline));
}

uint16_t receive(Port& port, uint8_t* frame, const Deadline& deadline) {
  return to_status(common::receive_exact(port.socket, frame, kResponseFrame, deadline));
}

}  // namespace

const TransportOps kTcpTransport = {
    .discard = discard_pending_input,
    .send = send,
    .receive = receive,
};

uint16_t tcp_open(Port& port, const char* host) {
  // As the second generation takes it: a port after the address is for
  // this connection only.
  char name[common::kHostTextSize];
  uint16_t tcp_port = 0;
  if (!common::split_host_port(host, name, &tcp_port)) return KDX8_BAD_HOST_ERR;
  if (tcp_port == 0) tcp_port = tcp_port_setting();
  uint32_t address = 0;
  uint16_t status = to_status(common::resolve_ipv4(name, &address));
  if (status != KDX8_OK) return status;
  status = to_status(common::connect_stream(address, tcp_port, kConnectTimeoutMs, &port.socket));
  if (status == KDX8_OK) port.transport = Transport::Tcp;
  return status;
}

void tcp_close(Port& port) {
  if (port.socket >= 0) common::close_stream(port.socket, kCloseWaitMs);
  port.socket = -1;
}

}  // namespace kadrelwire
