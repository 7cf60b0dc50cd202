// The TCP transport.  The stream has no framing, so every frame ends with a
// CRC-8 and its length comes from the command table.  Whatever a previous,
// failed exchange left in the socket is thrown away before sending, so a
// late answer is never taken for the next command's.
//
// The socket is only ever used with MSG_DONTWAIT and waited on with poll, so
// its own send and receive time-outs are never set.  Every read is tried
// before waiting: a controller on the same machine has often answered by
// then, and the exchange is one read to discard, one send and one read.
//
// Closing says goodbye properly: the sending side is shut, the controller's
// last bytes are read until it hangs up too, so it sees an orderly close
// rather than a reset.
#include <sys/socket.h>
#include <unistd.h>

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

// A peer that keeps streaming cannot hold the caller: after a bounded number
// of reads or the time-out the command goes on, and whatever still streams
// in is read as its answer and refused within the time-out.  A closed
// connection fails the command.
uint16_t discard_pending_input(Port& port, int timeout_ms) {
  StreamResult result = common::drop_pending(port.socket, Deadline(timeout_ms));
  return result == StreamResult::Ok ? uint16_t{0} : uint16_t{TKTCP_SOCKET_ERR};
}

// Only a full send buffer waits, and no longer than the time-out.
uint16_t send_request(int socket, const uint8_t* frame, size_t length, int timeout_ms) {
  return to_status(common::send_all(socket, frame, length, Deadline(timeout_ms)));
}

// The length of an answer frame whose opcode byte is `opcode`; 0 when it is
// in no table.
size_t answer_length(uint8_t opcode) {
  if (opcode == kErrorResponseMarker) return kErrorFrameLength;
  const CommandLengths* lengths = find_command_lengths(opcode);
  return lengths == nullptr ? 0 : kPayloadOffset + lengths->response + 1;
}

// Reads one whole frame within timeout_ms.  The first read asks for the
// length of the answer the request expects, so a normal answer takes one
// call; bytes 0 and 1 then say how long the frame really is.  Bytes read
// past a shorter frame belong to no answer and are dropped, as the next
// transaction would drop them.  A controller that hangs up mid-frame can
// send nothing more, so that counts as the time-out at once.
uint16_t receive_frame(int socket, size_t expected, uint8_t* response, int timeout_ms) {
  const Deadline deadline(timeout_ms);
  size_t wanted = expected;
  size_t received = 0;
  bool length_known = false;
  while (received < wanted) {
    size_t n = 0;
    StreamResult result =
        common::receive_some(socket, response + received, wanted - received, deadline, &n);
    if (result != StreamResult::Ok) return to_status(result);
    received += n;
    if (!length_known && received >= kPayloadOffset) {
      wanted = answer_length(response[kOpcodeOffset]);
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
  const size_t covered = answer_length(response[kOpcodeOffset]) - 1;
  if (!check_byte_valid(response, covered)) return TKCMDSET_CRC_ERR;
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

// Only after send_frame succeeded, so the opcode is in the table.
uint16_t receive_answer(Port& port, const uint8_t* request, uint8_t* response, int timeout_ms) {
  const size_t expected = answer_length(request[kOpcodeOffset]);
  if (uint16_t status = receive_frame(port.socket, expected, response, timeout_ms)) return status;
  return validate_response(request[kOpcodeOffset], response);
}

uint16_t close_connection(Port& port) {
  if (port.socket < 0) return TKTCP_INVALID_PORT_ERR;
  if (shutdown(port.socket, SHUT_WR) != 0) return TKTCP_SOCKET_ERR;
  // A controller that never hangs up must not keep the caller forever: after
  // the usual transaction time-out the socket is closed anyway.
  uint16_t status =
      common::drain_until_closed(port.socket, Deadline(kStandardTimeoutMs)) == StreamResult::Ok
          ? uint16_t{0}
          : uint16_t{TKTCP_SOCKET_ERR};
  // Linux frees the descriptor even when close reports an error, so the
  // slot is cleared either way; keeping it would close a reused number later.
  if (close(port.socket) != 0) status = TKTCP_SOCKET_ERR;
  port.socket = -1;
  return status;
}

}  // namespace

extern const TransportOps kTcpTransport = {
    platform::LockTransport::Tcp,
    /*counts_failed_commands=*/true,
    has_connection,
    discard_pending_input,
    send_frame,
    receive_answer,
    close_connection,
};

}  // namespace linkwerk
