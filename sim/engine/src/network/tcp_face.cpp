/*
 * Serves the controller over TCP: bytes from a client gather in its connection's input buffer, the
 * controller tells where each frame ends, and the reply to a whole frame is queued on the same
 * connection. Exchanges run on the ServerLoop thread, which is why one reply_ can serve all
 * clients.
 */
#include "network/tcp_face.h"

#include <sys/socket.h>

#include "socket_util.h"

namespace vantorsim {

namespace {

UniqueFd listening_socket(const std::string& address, uint16_t port) {
  UniqueFd fd = bound_socket(SOCK_STREAM, address, port);
  if (::listen(fd.get(), 16) != 0) throw_errno("listen");
  return fd;
}

}  // namespace

TcpFace::TcpFace(Controller& controller, const std::string& address, uint16_t port)
    : ServerLoop(listening_socket(address, port), false), controller_(controller) {
  port_ = local_port(listener_fd());
  // Comes last, because the loop thread may call on_receive as soon as it runs.
  start();
}

TcpFace::~TcpFace() { stop(); }

void TcpFace::on_receive(Connection& connection, const uint8_t* data, size_t length) {
  // A client may send a frame in pieces or several at once.
  std::vector<uint8_t>& input = connection.input;
  input.insert(input.end(), data, data + length);
  size_t used = 0;
  while (!connection.closing && used < input.size()) {
    bool garbage = false;
    size_t frame = controller_.tcp_frame_length(input.data() + used, input.size() - used, &garbage);
    // Both cases wait for more input: of a 10-byte frame with 6 bytes here, those 6 stay in the
    // buffer.
    if (frame == 0 || frame > input.size() - used) break;
    if (!garbage) answer(connection, input.data() + used, frame);
    used += frame;
  }
  input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(used));
}

void TcpFace::answer(Connection& connection, const uint8_t* frame, size_t length) {
  controller_.exchange(Transport::Tcp, frame, length, &reply_);
  switch (reply_.action) {
    case ReplyAction::Send:
      if (reply_.byte_interval_ms > 0) {
        for (size_t i = 0; i < reply_.length; ++i) {
          // With delay_ms 20 and byte_interval_ms 5, the bytes fall due after 20, 25, 30 ms and so
          // on.
          queue(connection, reply_.frame + i, 1,
                reply_.delay_ms + static_cast<int>(i) * reply_.byte_interval_ms);
        }
      } else {
        queue(connection, reply_.frame, reply_.length, reply_.delay_ms);
      }
      break;
    case ReplyAction::Close:
    case ReplyAction::Reset:
      if (reply_.length > 0) queue(connection, reply_.frame, reply_.length, reply_.delay_ms);
      // An empty entry carries the close, so bytes queued before it go out first.
      queue(connection, nullptr, 0, reply_.delay_ms, true, reply_.action == ReplyAction::Reset);
      connection.closing = true;
      break;
    default: break;
  }
}

}  // namespace vantorsim
