#include "command.h"

#include "kdx8.h"
#include "link.h"
#include "ports.h"

namespace kadrelwire {
namespace {

const Link* link_of(const Port& port) {
  switch (port.transport) {
    case Transport::Usb: return &kUsbLink;
    case Transport::Tcp: return &kTcpLink;
    case Transport::None: break;
  }
  return nullptr;
}

bool is_rejection(const Response& response) {
  return response.sequence == kRejectSequence && response.opcode == kRejectOpcode;
}

}  // namespace

Command::Command(Opcode opcode)
    : opcode_(opcode),
      shape_(command_shape(opcode)),
      arguments_(request_ + kRequestHeader, shape_.arguments) {}

uint16_t Command::run(uint8_t port, int timeout_ms) {
  return exchange(port, shape_.results, shape_.fit == ResultFit::Exact, timeout_ms);
}

uint16_t Command::run(uint8_t port, size_t asked_results, int timeout_ms) {
  return exchange(port, asked_results, true, timeout_ms);
}

uint16_t Command::exchange(uint8_t port_number, size_t expected_results, bool exact,
                           int timeout_ms) {
  if (!arguments_.ok()) return KDX8_INVALID_ARGUMENT_ERR;
  PortTurn turn(port_number);
  if (turn.status() != KDX8_OK) return turn.status();
  Port& port = turn.port();
  const Link* link = link_of(port);
  if (link == nullptr) return KDX8_PORT_NOT_OPEN_ERR;

  Deadline deadline(timeout_ms);
  const uint8_t sequence = port.next_sequence();
  const size_t length = seal_request(request_, opcode_, sequence, arguments_.position());
  uint16_t status = link->flush(port, deadline);
  if (status == KDX8_OK) status = link->send(port, request_, length, deadline);

  // Answers to earlier requests that gave up waiting may still come in
  // ahead of ours; their sequence gives them away.
  while (status == KDX8_OK) {
    status = link->receive(port, response_, deadline);
    if (status != KDX8_OK) break;
    Response response;
    ResponseCheck check = parse_response(response_, &response);
    if (check == ResponseCheck::BadCheck) return KDX8_BAD_CHECK_ERR;
    if (check == ResponseCheck::Malformed) return KDX8_BAD_RESPONSE_ERR;
    if (is_rejection(response))
      return response.status != KDX8_OK ? response.status : uint16_t{KDX8_BAD_RESPONSE_ERR};
    if (response.sequence != sequence) {
      // A peer that streams foreign frames must not hold the port's turn.
      if (deadline.expired()) return KDX8_TIMEOUT_ERR;
      continue;
    }
    if (response.opcode != static_cast<uint8_t>(opcode_)) return KDX8_BAD_RESPONSE_ERR;
    if (response.status != KDX8_OK) return response.status;
    bool length_fits = exact ? response.result_length == expected_results
                             : response.result_length <= expected_results;
    if (!length_fits) return KDX8_BAD_RESPONSE_ERR;
    results_ = response.results;
    result_length_ = response.result_length;
    return KDX8_OK;
  }
  return status;
}

}  // namespace kadrelwire
