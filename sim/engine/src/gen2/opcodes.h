// The second-generation controller's commands: one row per opcode with its
// name, its fixed payload lengths (bytes after the opcode, before the check
// byte) and its handler.  TCP has no framing of its own, so these lengths
// frame requests there, and they size every response.
#pragma once

#include <cstdint>

#include "opcode_table.h"

namespace vantorsim::gen2 {

class State;
struct Exchange;

using Command = OpcodeRow<uint16_t (State::*)(Exchange&)>;

// Null for an opcode the controller does not know.
const Command* find_command(uint8_t opcode);

}  // namespace vantorsim::gen2
