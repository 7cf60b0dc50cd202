#include "command.h"

#include "kdx8.h"

namespace kadrelwire {

Command::Command(Opcode opcode)
    : opcode_(opcode),
      shape_(command_shape(opcode)),
      payload_(request_ + kRequestHeader, shape_.arguments) {}

uint16_t Command::run(uint8_t port, int timeout_ms) {
  return run_expecting(port, {shape_.results, shape_.fit == ResultFit::Exact}, timeout_ms);
}

uint16_t Command::run(uint8_t port, size_t asked_results, int timeout_ms) {
  return run_expecting(port, {asked_results, true}, timeout_ms);
}

uint16_t Command::run_expecting(uint8_t port, ExpectedResults expected, int timeout_ms) {
  if (!payload_.ok()) return KDX8_INVALID_ARGUMENT_ERR;
  Response answer;
  uint16_t status = run_transaction(port, opcode_, request_, payload_.position(), response_,
                                    expected, timeout_ms, &answer);
  if (status != KDX8_OK) return status;
  results_ = answer.results;
  result_length_ = answer.result_length;
  return KDX8_OK;
}

}  // namespace kadrelwire
