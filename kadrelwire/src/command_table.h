// The argument and result lengths of every first-generation command.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame.h"

namespace kadrelwire {

// How the length of an answer is judged; see command_table.def.
enum class ResultFit : uint8_t { Exact, AtMost, Asked };

struct CommandShape {
  Opcode opcode;
  uint8_t arguments;
  uint8_t results;
  ResultFit fit;
};

// The row of an opcode; every Opcode has one.
const CommandShape& command_shape(Opcode opcode);

}  // namespace kadrelwire
