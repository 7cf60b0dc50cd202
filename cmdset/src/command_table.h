// Payload lengths of every opcode the controller knows, and the report entry
// each direction of a command uses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace linkwerk {

struct CommandLengths {
  uint8_t opcode;
  uint8_t request;  // payload bytes after the opcode, before the check byte
  uint8_t response;
};

constexpr size_t kCommandCount = 60;

// The row for opcode, or nullptr when the library does not know it.
const CommandLengths* find_command_lengths(uint8_t opcode);

// Which report-table entry a frame uses: a small one holds a payload of at
// most 18 bytes, a large one up to 118.
enum class Entry : uint8_t { Small, Large };

constexpr size_t kSmallEntryPayload = 18;

constexpr Entry entry_for(size_t payload_length) {
  return payload_length > kSmallEntryPayload ? Entry::Large : Entry::Small;
}

}  // namespace linkwerk
