/*
 * Binds the shared stream-socket layer to the function table that a transaction runs over.
 * Discard, send and receive pass the port's socket and the exchange's deadline down, then turn the
 * socket result into a library status through one mapping.
 */
#include "tcp_transport.h"

#include "common/stream_socket.h"
#include "frame.h"
#include "kdx8.h"
#include "transport.h"

namespace kadrelwire {

using common::StreamResult;

uint16_t stream_status(StreamResult result) {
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
  // The switch has no default, so compiler warnings can point out an unmapped enumerator; a value
  // outside the enumeration ends here.
  return KDX8_SOCKET_ERR;
}

namespace {

constexpr int kCloseWaitMs = 500;

uint16_t discard_pending_input(Port& port, const Deadline& deadline) {
  return stream_status(common::drop_pending(port.socket, deadline));
}

uint16_t send(Port& port, const uint8_t* frame, size_t length, const Deadline& deadline) {
  return stream_status(common::send_all(port.socket, frame, length, deadline));
}

// A stream has no message boundaries, so the fixed frame length alone marks where an answer ends.
uint16_t receive(Port& port, uint8_t* frame, const Deadline& deadline) {
  return stream_status(common::receive_exact(port.socket, frame, kResponseFrame, deadline));
}

void close_socket(Port& port) {
  if (port.socket >= 0) common::close_stream(port.socket, kCloseWaitMs);
  // With -1 stored, a second close does nothing instead of closing a descriptor number that may
  // have been reused.
  port.socket = -1;
}

}  // namespace

const TransportOps kTcpTransport = {
    .discard = discard_pending_input,
    .send = send,
    .receive = receive,
    .close = close_socket,
};

}  // namespace kadrelwire
