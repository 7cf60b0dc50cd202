/*
 * Runs one request and its answer: the constructor sizes the payload from the command table, and
 * both run() forms pass run_expecting() the result length to accept.
 */
#include "command.h"

#include "kdx8.h"

namespace kadrelwire {

// payload_ takes its bound from shape_, so shape_ must stay declared before it in the class.
Command::Command(uint8_t port, Opcode opcode)
    : port_(port),
      opcode_(opcode),
      shape_(command_shape(opcode)),
      payload_(request_ + kRequestHeader, shape_.arguments) {}

uint16_t Command::run(int timeout_ms) {
  return run_expecting({shape_.results, shape_.fit == ResultFit::Exact}, timeout_ms);
}

uint16_t Command::run(size_t asked_results, int timeout_ms) {
  return run_expecting({asked_results, true}, timeout_ms);
}

uint16_t Command::run_expecting(ExpectedResults expected, int timeout_ms) {
  if (!payload_.ok()) return KDX8_INVALID_ARGUMENT_ERR;
  Response answer;
  uint16_t status = run_transaction(port_, opcode_, request_, payload_.position(), response_,
                                    expected, timeout_ms, &answer);
  if (status != KDX8_OK) return status;
  results_ = answer.results;
  result_length_ = answer.result_length;
  return KDX8_OK;
}

}  // namespace kadrelwire
