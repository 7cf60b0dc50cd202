// The argument and result lengths of every first-generation command.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame.h"

namespace kadrelwire {

// How the length of an answer is judged; see command_table.def.
enum class ResultFit : uint8_t { Exact, AtMost, Asked };

struct CommandShape {
  uint8_t arguments;
  uint8_t results;
  ResultFit fit;
};

// The row of an opcode; every Opcode has one, as both come from the table.
constexpr CommandShape command_shape(Opcode opcode) {
  switch (opcode) {
// clang-format off
#define KADRELWIRE_COMMAND(name, code, arguments, results, fit) \
  case Opcode::name: return {arguments, results, ResultFit::fit};
// clang-format on
#include "command_table.def"
#undef KADRELWIRE_COMMAND
  }
  return {0, 0, ResultFit::Exact};
}

// The argument writer's bound comes from the table, so no row may promise
// more than the frames hold.
constexpr bool rows_fit_frames() {
#define KADRELWIRE_COMMAND(name, code, arguments, results, fit) \
  if ((arguments) > kMaxArguments || (results) > kMaxResults) return false;
#include "command_table.def"
#undef KADRELWIRE_COMMAND
  return true;
}
static_assert(rows_fit_frames());

}  // namespace kadrelwire
