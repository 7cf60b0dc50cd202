#include "command_table.h"

namespace linkwerk {
namespace {

constexpr CommandLengths kCommands[] = {
#define LINKWERK_COMMAND(name, code, request, response) {code, request, response},
#include "command_table.def"
#undef LINKWERK_COMMAND
};
static_assert(sizeof kCommands / sizeof kCommands[0] == kCommandCount);

}  // namespace

const CommandLengths* find_command_lengths(uint8_t opcode) {
  for (const CommandLengths& row : kCommands) {
    if (row.opcode == opcode) return &row;
  }
  return nullptr;
}

}  // namespace linkwerk
