#include "command_table.h"

namespace kadrelwire {
namespace {

constexpr CommandShape kCommands[] = {
#define KADRELWIRE_COMMAND(name, code, arguments, results, fit) \
  {Opcode::name, arguments, results, ResultFit::fit},
#include "command_table.def"
#undef KADRELWIRE_COMMAND
};

// Every argument list fits the request frame and every answer its frame.
constexpr bool rows_fit_frames() {
  for (const CommandShape& row : kCommands) {
    if (row.arguments > kMaxArguments || row.results > kMaxResults) return false;
  }
  return true;
}
static_assert(rows_fit_frames());

}  // namespace

const CommandShape& command_shape(Opcode opcode) {
  for (const CommandShape& row : kCommands) {
    if (row.opcode == opcode) return row;
  }
  return kCommands[0];  // unreachable: the enum is made from the same table
}

}  // namespace kadrelwire
