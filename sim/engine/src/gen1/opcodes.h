// The first-generation controller's commands: one row per opcode with its
// name, its argument and result lengths (after the sequence byte) and its
// handler.  Every command but the EEPROM write takes a fixed number of
// arguments, and a request with another count is refused.
#pragma once

#include <cstdint>

#include "opcode_table.h"

namespace vantorsim::gen1 {

class State;
struct Exchange;

using Command = OpcodeRow<uint16_t (State::*)(Exchange&)>;

// Null for an opcode the controller does not know.
const Command* find_command(uint8_t opcode);

}  // namespace vantorsim::gen1
