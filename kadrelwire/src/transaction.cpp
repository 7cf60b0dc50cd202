#include "transaction.h"

#include "kdx8.h"
#include "ports.h"
#include "transport.h"

namespace kadrelwire {
namespace {

bool is_rejection(const Response& response) {
  return response.sequence == kRejectSequence && response.opcode == kRejectOpcode;
}

// The answer to our request, once its frame is intact and carries our
// sequence.
uint16_t answer_status(const Response& response, Opcode opcode, ExpectedResults expected) {
  if (response.opcode != static_cast<uint8_t>(opcode)) return KDX8_BAD_RESPONSE_ERR;
  if (response.status != KDX8_OK) return response.status;
  bool length_fits = expected.exact ? response.result_length == expected.length
                                    : response.result_length <= expected.length;
  return length_fits ? uint16_t{KDX8_OK} : uint16_t{KDX8_BAD_RESPONSE_ERR};
}

uint16_t exchange(const TransportOps& transport, Port& port, Opcode opcode, uint8_t* request,
                  size_t payload_length, uint8_t* response, ExpectedResults expected,
                  int timeout_ms, Response* answer) {
  Deadline deadline(timeout_ms);
  const uint8_t sequence = port.next_sequence();
  const size_t length = seal_request(request, opcode, sequence, payload_length);
  if (uint16_t status = transport.discard(port, deadline)) return status;
  if (uint16_t status = transport.send(port, request, length, deadline)) return status;

  // Answers to earlier requests that gave up waiting may still come in
  // ahead of ours; their sequence gives them away.
  for (;;) {
    if (uint16_t status = transport.receive(port, response, deadline)) return status;
    ResponseCheck check = parse_response(response, answer);
    if (check == ResponseCheck::BadCheck) return KDX8_BAD_CHECK_ERR;
    if (check == ResponseCheck::Malformed) return KDX8_BAD_RESPONSE_ERR;
    if (is_rejection(*answer))
      return answer->status != KDX8_OK ? answer->status : uint16_t{KDX8_BAD_RESPONSE_ERR};
    if (answer->sequence == sequence) return answer_status(*answer, opcode, expected);
    // A peer that streams foreign frames must not hold the port's lock.
    if (deadline.expired()) return KDX8_TIMEOUT_ERR;
  }
}

}  // namespace

uint16_t run_transaction(uint8_t port, Opcode opcode, uint8_t* request, size_t payload_length,
                         uint8_t* response, ExpectedResults expected, int timeout_ms,
                         Response* answer) {
  PortLockGuard lock(port);
  if (lock.status() != KDX8_OK) return lock.status();
  const TransportOps* transport = transport_of(lock.port());
  if (transport == nullptr) return KDX8_PORT_NOT_OPEN_ERR;
  return exchange(*transport, lock.port(), opcode, request, payload_length, response, expected,
                  timeout_ms, answer);
}

}  // namespace kadrelwire
