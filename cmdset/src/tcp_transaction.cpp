// A command over TCP.  The stream has no framing, so every frame ends with a
// CRC-8 and its length comes from the command table.  Whatever a previous,
// failed exchange left in the socket is thrown away before sending, so a
// late answer is never taken for the next command's.
//
// The socket is only ever used with MSG_DONTWAIT and waited on with poll, so
// its own send and receive time-outs are never set.  Every read is tried
// before waiting: a controller on the same machine has often answered by
// then, and the exchange is one read to discard, one send and one read.
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "command.h"
#include "command_table.h"
#include "common/crc.h"
#include "platform/clock.h"
#include "platform/port_lock.h"
#include "port_table.h"
#include "settings.h"
#include "tkcmdset.h"
#include "transaction.h"

namespace linkwerk {
namespace {

constexpr size_t kDiscardChunk = 512;
constexpr int kMaxStaleReads = 64;
constexpr size_t kErrorFrameLength = kPayloadOffset + 2 + 1;

// 0 once the socket is ready for `events`, else the time-out or the failure.
uint16_t wait_until(int socket, short events, int64_t deadline_ms) {
  for (;;) {
    int64_t left = deadline_ms - platform::monotonic_ms();
    if (left <= 0) return TKTCP_READ_TIMEOUT_ERR;
    pollfd waiting{socket, events, 0};
    int ready = poll(&waiting, 1, static_cast<int>(left));
    if (ready > 0) return 0;
    if (ready < 0 && errno != EINTR) return TKTCP_SOCKET_ERR;
  }
}

// Reads until the socket has nothing more; a read that finds it empty is the
// only cost when nothing is stale.  A peer that keeps streaming cannot hold
// the caller: after a fixed number of reads or the time-out, whichever comes
// first, the command goes on, and whatever still streams in is read as its
// answer and refused within the time-out.
uint16_t discard_pending_input(int socket, int timeout_ms) {
  uint8_t scratch[kDiscardChunk];
  int64_t deadline = 0;  // set by the first stale read
  for (int reads = 0; reads < kMaxStaleReads; ++reads) {
    ssize_t n = recv(socket, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n > 0) {
      if (deadline == 0) deadline = platform::monotonic_ms() + timeout_ms;
      if (platform::monotonic_ms() >= deadline) return 0;
      continue;
    }
    if (n == 0) return TKTCP_SOCKET_ERR;  // the controller closed the connection
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    if (errno != EINTR) return TKTCP_SOCKET_ERR;
  }
  return 0;
}

// Only a full send buffer waits, and no longer than the time-out.
uint16_t send_request(int socket, const uint8_t* frame, size_t length, int timeout_ms) {
  const int64_t deadline = platform::monotonic_ms() + timeout_ms;
  while (length > 0) {
    ssize_t n = send(socket, frame, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      frame += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return TKTCP_SOCKET_ERR;
    if (uint16_t status = wait_until(socket, POLLOUT, deadline)) return status;
  }
  return 0;
}

// The length of the frame whose first two bytes are at `frame`; 0 when its
// opcode is in no table.
size_t frame_length(const uint8_t* frame) {
  if (frame[1] == kErrorResponseMarker) return kErrorFrameLength;
  const CommandLengths* lengths = find_command_lengths(frame[1]);
  return lengths == nullptr ? 0 : kPayloadOffset + lengths->response + 1;
}

// Reads one whole frame within timeout_ms.  The first read asks for the
// length of the answer the request expects, so a normal answer takes one
// call; bytes 0 and 1 then say how long the frame really is.  Bytes read
// past a shorter frame belong to no answer and are dropped, as the next
// transaction would drop them.  A controller that hangs up mid-frame can
// send nothing more, so that counts as the time-out at once.
uint16_t receive_frame(int socket, size_t expected, uint8_t* response, int timeout_ms) {
  const int64_t deadline = platform::monotonic_ms() + timeout_ms;
  size_t wanted = expected;
  size_t received = 0;
  bool length_known = false;
  while (received < wanted) {
    ssize_t n = recv(socket, response + received, wanted - received, MSG_DONTWAIT);
    if (n == 0) return TKTCP_READ_TIMEOUT_ERR;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return TKTCP_SOCKET_ERR;
      if (uint16_t status = wait_until(socket, POLLIN, deadline)) return status;
      continue;
    }
    received += static_cast<size_t>(n);
    if (!length_known && received >= kPayloadOffset) {
      wanted = frame_length(response);
      if (wanted == 0) return TKCMDSET_INVALID_COMMAND_ERR;
      length_known = true;
    }
  }
  return 0;
}

bool check_byte_valid(const uint8_t* frame, size_t covered) {
  return common::crc8(frame, covered) == frame[covered];
}

// The check byte is verified before anything in the frame is believed.
uint16_t validate_response(uint8_t request_opcode, const uint8_t* response) {
  const size_t covered = frame_length(response) - 1;
  if (!check_byte_valid(response, covered)) return TKCMDSET_CRC_ERR;
  if (response[1] == kErrorResponseMarker) return error_frame_status(response);
  if (response[1] != request_opcode) return TKCMDSET_INVALID_RESPONSE_ERR;
  return 0;
}

uint16_t exchange(int socket, uint8_t* request, uint8_t* response, int timeout_ms) {
  if (socket < 0) return TKTCP_INVALID_PORT_ERR;
  if (uint16_t status = discard_pending_input(socket, timeout_ms)) return status;
  const CommandLengths* lengths = find_command_lengths(request[1]);
  if (lengths == nullptr) return TKCMDSET_INVALID_COMMAND_ERR;
  const size_t covered = kPayloadOffset + lengths->request;
  request[covered] = common::crc8(request, covered);
  if (uint16_t status = send_request(socket, request, covered + 1, timeout_ms)) return status;
  const size_t expected = kPayloadOffset + size_t{lengths->response} + 1;
  if (uint16_t status = receive_frame(socket, expected, response, timeout_ms)) return status;
  return validate_response(request[1], response);
}

uint16_t locked_exchange(unsigned port, uint8_t* request, uint8_t* response, int timeout_ms) {
  using platform::LockResult;
  using platform::LockTransport;
  LockResult lock = platform::acquire_port_lock(LockTransport::Tcp, port, kPortLockTimeoutMs);
  if (lock == LockResult::TimedOut) return TKCMDSET_MUTEX_TIMEOUT_ERR;
  if (lock == LockResult::Failed) return TKCMDSET_MUTEX_FAILED_ERR;
  uint16_t status = exchange(port_entry(port)->socket, request, response, timeout_ms);
  platform::release_port_lock(LockTransport::Tcp, port);
  return status;
}

}  // namespace

uint16_t tcp_transaction(unsigned port, uint8_t* request, uint8_t* response, int timeout_ms) {
  uint16_t status = locked_exchange(port, request, response, timeout_ms);
  // Counted outside the lock: it touches the disk and must not hold up the
  // next caller of the port.
  if (status != 0) count_failed_command();
  return status;
}

}  // namespace linkwerk
