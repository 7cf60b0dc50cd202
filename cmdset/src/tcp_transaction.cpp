// A command over TCP.  The stream has no framing, so every frame ends with a
// CRC-8 and its length comes from the command table.  Whatever a previous,
// failed exchange left in the socket is thrown away before sending, so a
// late answer is never taken for the next command's.
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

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
constexpr size_t kErrorPayload = 2;

uint16_t discard_pending_input(int socket) {
  uint8_t scratch[kDiscardChunk];
  for (;;) {
    pollfd waiting{socket, POLLIN, 0};
    int ready = poll(&waiting, 1, 0);
    if (ready == 0) return 0;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return TKTCP_SOCKET_ERR;
    }
    ssize_t n = recv(socket, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return TKTCP_SOCKET_ERR;  // 0: the controller closed the connection
  }
}

uint16_t send_request(int socket, const uint8_t* frame, size_t length, int timeout_ms) {
  timeval limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  if (setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
    return TKTCP_SOCKET_ERR;
  }
  while (length > 0) {
    ssize_t n = send(socket, frame, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return TKTCP_READ_TIMEOUT_ERR;
    if (n <= 0) return TKTCP_SOCKET_ERR;
    frame += n;
    length -= static_cast<size_t>(n);
  }
  return 0;
}

// Reads exactly `length` bytes within timeout_ms, waiting with poll between
// reads.  A controller that hangs up mid-frame can send nothing more, so that
// counts as the time-out at once instead of after it.
uint16_t receive_exactly(int socket, uint8_t* into, size_t length, int timeout_ms) {
  const int64_t deadline = platform::monotonic_ms() + timeout_ms;
  while (length > 0) {
    int64_t left = deadline - platform::monotonic_ms();
    if (left <= 0) return TKTCP_READ_TIMEOUT_ERR;
    pollfd waiting{socket, POLLIN, 0};
    int ready = poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return TKTCP_SOCKET_ERR;
    if (ready <= 0) continue;
    ssize_t n = recv(socket, into, length, MSG_DONTWAIT);
    if (n == 0) return TKTCP_READ_TIMEOUT_ERR;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return TKTCP_SOCKET_ERR;
    }
    into += n;
    length -= static_cast<size_t>(n);
  }
  return 0;
}

bool check_byte_valid(const uint8_t* frame, size_t covered) {
  return common::crc8(frame, covered) == frame[covered];
}

uint16_t receive_response(int socket, uint8_t request_opcode, uint8_t* response,
                          int timeout_ms) {
  if (uint16_t status = receive_exactly(socket, response, kPayloadOffset, timeout_ms)) {
    return status;
  }
  if (response[1] == kErrorResponseMarker) {
    if (uint16_t status =
            receive_exactly(socket, response + kPayloadOffset, kErrorPayload + 1, timeout_ms)) {
      return status;
    }
    if (!check_byte_valid(response, kPayloadOffset + kErrorPayload)) return TKCMDSET_CRC_ERR;
    return common::load_be16(response + kPayloadOffset);
  }
  const CommandLengths* lengths = find_command_lengths(response[1]);
  if (lengths == nullptr) return TKCMDSET_INVALID_COMMAND_ERR;
  if (uint16_t status = receive_exactly(socket, response + kPayloadOffset,
                                        size_t{lengths->response} + 1, timeout_ms)) {
    return status;
  }
  if (!check_byte_valid(response, kPayloadOffset + lengths->response)) return TKCMDSET_CRC_ERR;
  if (response[1] != request_opcode) return TKCMDSET_INVALID_RESPONSE_ERR;
  return 0;
}

uint16_t exchange(int socket, uint8_t* request, uint8_t* response, int timeout_ms) {
  if (socket < 0) return TKTCP_INVALID_PORT_ERR;
  if (uint16_t status = discard_pending_input(socket)) return status;
  const CommandLengths* lengths = find_command_lengths(request[1]);
  if (lengths == nullptr) return TKCMDSET_INVALID_COMMAND_ERR;
  const size_t covered = kPayloadOffset + lengths->request;
  request[covered] = common::crc8(request, covered);
  if (uint16_t status = send_request(socket, request, covered + 1, timeout_ms)) return status;
  platform::yield_processor();
  return receive_response(socket, request[1], response, timeout_ms);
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
