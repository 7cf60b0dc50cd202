// The TCP transport.  The stream has no framing, so every frame ends with a
// CRC-8 and its length comes from the command table.
//
// An exchange that went well costs what the bare exchange costs: one send
// and one blocking read.  Stale input is thrown away before sending only
// when an earlier exchange may have left some (it failed, or more came than
// its frame), and the socket's receive time-out is set only when a command
// needs another one than the last.  Sends never block (MSG_DONTWAIT, then
// poll), and every read after the first is bounded with poll as well.
//
// Closing says goodbye properly: the sending side is shut, the controller's
// last bytes are read until it hangs up too, so it sees an orderly close
// rather than a reset.
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>

#include "command_table.h"
#include "common/crc.h"
#include "common/stream_socket.h"
#include "port_table.h"
#include "tkcmdset.h"
#include "transaction.h"
#include "transport.h"

namespace linkwerk {
namespace {

constexpr size_t kErrorFrameLength = kPayloadOffset + 2 + 1;

using common::Deadline;
using common::StreamResult;

// A hang-up mid-frame counts as the time-out: nothing more can arrive.
uint16_t to_status(StreamResult result) {
  switch (result) {
    case StreamResult::Ok: return 0;
    case StreamResult::Closed:
    case StreamResult::TimedOut: return TKTCP_READ_TIMEOUT_ERR;
    default: return TKTCP_SOCKET_ERR;
  }
}

// Counted in the parent and in the child: after a fork both may use every
// connection that was open, so neither can trust what it knew of them.
std::atomic<unsigned> g_forks{0};

void count_fork() { g_forks.fetch_add(1, std::memory_order_relaxed); }

__attribute__((constructor)) void watch_forks() { pthread_atfork(nullptr, count_fork, count_fork); }

bool state_trusted(const Port& port) {
  return port.tcp.forks_at_connect == g_forks.load(std::memory_order_relaxed);
}

// A peer that keeps streaming cannot hold the caller: after a bounded number
// of reads or the time-out the command goes on, and whatever still streams
// in is read as its answer and refused within the time-out.  A closed
// connection fails the command.  Until this exchange ends cleanly, the next
// one discards again.
uint16_t discard_pending_input(Port& port, int timeout_ms) {
  const bool settled = port.tcp.input_settled && state_trusted(port);
  port.tcp.input_settled = false;
  if (settled) return 0;
  StreamResult result = common::drop_pending(port.socket, Deadline(timeout_ms));
  return result == StreamResult::Ok ? uint16_t{0} : uint16_t{TKTCP_SOCKET_ERR};
}

// The first read of an answer blocks in the kernel, bounded by this.
uint16_t use_receive_timeout(Port& port, int timeout_ms) {
  if (port.tcp.receive_timeout_ms == timeout_ms && state_trusted(port)) return 0;
  port.tcp.receive_timeout_ms = -1;
  // Zero would mean no time-out at all.
  const int bounded_ms = timeout_ms > 0 ? timeout_ms : 1;
  const timeval limit{bounded_ms / 1000, (bounded_ms % 1000) * 1000};
  if (setsockopt(port.socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
    return TKTCP_SOCKET_ERR;
  }
  port.tcp.receive_timeout_ms = timeout_ms;
  return 0;
}

// Only a full send buffer waits, and no longer than the time-out.  A frame
// that leaves whole at once, as it does unless the controller stopped
// reading, needs no clock.
uint16_t send_request(int socket, const uint8_t* frame, size_t length, int timeout_ms) {
  const ssize_t sent = ::send(socket, frame, length, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent == static_cast<ssize_t>(length)) return 0;
  const size_t done = sent > 0 ? static_cast<size_t>(sent) : 0;
  return to_status(common::send_all(socket, frame + done, length - done, Deadline(timeout_ms)));
}

// The length of an answer frame whose opcode byte is `opcode`; 0 when it is
// in no table.
size_t answer_length(uint8_t opcode) {
  if (opcode == kErrorResponseMarker) return kErrorFrameLength;
  const CommandLengths* lengths = find_command_lengths(opcode);
  return lengths == nullptr ? 0 : kPayloadOffset + lengths->response + 1;
}

bool is_would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// When the first read began, from the coarse clock: it costs next to nothing
// beside the precise one, and only a frame whose first two bytes do not come
// in that read needs it.
struct ReadStart {
  std::chrono::steady_clock::time_point coarse;
  // The coarse clock lags by up to a tick: counted from a tick earlier, the
  // budget could end early; so it gets that tick on top.
  Deadline budget(int timeout_ms) const {
    static const int tick_ms = [] {
      timespec resolution{};
      clock_getres(CLOCK_MONOTONIC_COARSE, &resolution);
      return static_cast<int>(resolution.tv_sec * 1000 + resolution.tv_nsec / 1000000 + 1);
    }();
    return Deadline(coarse, timeout_ms + tick_ms);
  }
};

ReadStart read_start() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return {std::chrono::steady_clock::time_point(std::chrono::seconds(now.tv_sec) +
                                                std::chrono::nanoseconds(now.tv_nsec))};
}

// The first bytes of the answer, in one blocking read bounded by the
// socket's receive time-out.  A signal, or a socket that does not block
// after all, goes on waiting with poll until the budget is spent.
StreamResult first_read(int socket, uint8_t* buffer, size_t capacity, const ReadStart& start,
                        int timeout_ms, size_t* got) {
  const ssize_t n = ::recv(socket, buffer, capacity, 0);
  if (n > 0) {
    *got = static_cast<size_t>(n);
    return StreamResult::Ok;
  }
  if (n == 0) return StreamResult::Closed;
  const int error = errno;
  if (error != EINTR && !is_would_block(error)) return StreamResult::ReceiveFailed;
  const Deadline budget = start.budget(timeout_ms);
  if (is_would_block(error) && budget.expired()) return StreamResult::TimedOut;
  return common::receive_some(socket, buffer, capacity, budget, got);
}

struct ReceivedFrame {
  size_t length = 0;     // the frame's, from bytes 0 and 1
  bool surplus = false;  // more came than the frame
};

// Reads one whole frame.  Bytes 0 and 1 must come within timeout_ms of the
// start, and the rest of the frame within timeout_ms of their arrival.
// Every read asks for all the buffer holds, so a normal answer takes one
// call and bytes past the frame show; they belong to no answer and are
// dropped.  A controller that hangs up mid-frame can send nothing more, so
// that counts as the time-out at once.
uint16_t receive_frame(int socket, uint8_t* response, int timeout_ms, ReceivedFrame* frame) {
  const ReadStart start = read_start();
  size_t received = 0;
  StreamResult result =
      first_read(socket, response, kFrameBufferSize, start, timeout_ms, &received);
  // Made only for an answer that comes in pieces.
  std::optional<Deadline> budget;
  for (;;) {
    if (result != StreamResult::Ok) return to_status(result);
    if (frame->length == 0 && received >= kPayloadOffset) {
      frame->length = answer_length(response[kOpcodeOffset]);
      if (frame->length == 0) return TKCMDSET_INVALID_COMMAND_ERR;
      budget.reset();
    }
    if (frame->length != 0 && received >= frame->length) break;
    if (!budget) budget = frame->length == 0 ? start.budget(timeout_ms) : Deadline(timeout_ms);
    if (budget->expired()) return TKTCP_READ_TIMEOUT_ERR;
    size_t n = 0;
    result =
        common::receive_some(socket, response + received, kFrameBufferSize - received, *budget, &n);
    received += n;
  }
  frame->surplus = received > frame->length;
  return 0;
}

bool check_byte_valid(const uint8_t* frame, size_t covered) {
  return common::crc8(frame, covered) == frame[covered];
}

// Only for a frame whose check byte is right.
uint16_t answer_status(uint8_t request_opcode, const uint8_t* response) {
  if (response[kOpcodeOffset] == kErrorResponseMarker) return error_frame_status(response);
  if (response[kOpcodeOffset] != request_opcode) return TKCMDSET_INVALID_RESPONSE_ERR;
  return 0;
}

uint16_t has_connection(const Port& port) {
  return port.socket < 0 ? uint16_t{TKTCP_INVALID_PORT_ERR} : uint16_t{0};
}

// An opcode the command table does not know has no length: nothing is sent.
uint16_t send_frame(Port& port, uint8_t* request, int timeout_ms) {
  const CommandLengths* lengths = find_command_lengths(request[kOpcodeOffset]);
  if (lengths == nullptr) return TKCMDSET_INVALID_COMMAND_ERR;
  const size_t covered = kPayloadOffset + lengths->request;
  request[covered] = common::crc8(request, covered);
  return send_request(port.socket, request, covered + 1, timeout_ms);
}

// A whole, intact frame and nothing after it leaves nothing to discard
// before the next exchange.
uint16_t receive_answer(Port& port, const uint8_t* request, uint8_t* response, int timeout_ms) {
  if (uint16_t status = use_receive_timeout(port, timeout_ms)) return status;
  ReceivedFrame frame;
  if (uint16_t status = receive_frame(port.socket, response, timeout_ms, &frame)) return status;
  // The check byte is verified before anything in the frame is believed.
  const bool intact = check_byte_valid(response, frame.length - 1);
  port.tcp.input_settled = intact && !frame.surplus;
  if (!intact) return TKCMDSET_CRC_ERR;
  return answer_status(request[kOpcodeOffset], response);
}

uint16_t close_connection(Port& port) {
  if (port.socket < 0) return TKTCP_INVALID_PORT_ERR;
  // A connection the controller reset cannot be shut down in order, and one
  // that never hangs up must not keep the caller forever (after the usual
  // transaction time-out): either is closed anyway.
  const bool orderly =
      shutdown(port.socket, SHUT_WR) == 0 &&
      common::drain_until_closed(port.socket, Deadline(kStandardTimeoutMs)) == StreamResult::Ok;
  uint16_t status = orderly ? uint16_t{0} : uint16_t{TKTCP_SOCKET_ERR};
  // Linux frees the descriptor even when close reports an error, so the
  // slot is cleared either way; keeping it would close a reused number later.
  if (close(port.socket) != 0) status = TKTCP_SOCKET_ERR;
  port.socket = -1;
  port.tcp = new_tcp_stream_state();
  return status;
}

}  // namespace

TcpStreamState new_tcp_stream_state() {
  TcpStreamState state;
  state.forks_at_connect = g_forks.load(std::memory_order_relaxed);
  return state;
}

extern const TransportOps kTcpTransport = {
    .lock = platform::LockTransport::Tcp,
    .counts_failed_commands = true,
    .ready = has_connection,
    .discard = discard_pending_input,
    .send = send_frame,
    .receive = receive_answer,
    .close = close_connection,
};

}  // namespace linkwerk
