// Payload lengths of every opcode the controller knows.  TCP has no framing
// of its own, so the length of a frame in either direction comes from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace linkwerk {

struct CommandLengths {
  uint8_t opcode;
  uint8_t request;   // payload bytes after the opcode, before the check byte
  uint8_t response;
};

constexpr size_t kCommandCount = 60;

// The row for opcode, or nullptr when the library does not know it.
const CommandLengths* find_command_lengths(uint8_t opcode);

}  // namespace linkwerk
