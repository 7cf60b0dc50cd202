// The opcodes the library's exports send, named after what they do.
#pragma once

#include <cstdint>

namespace linkwerk::op {

#define LINKWERK_COMMAND(name, code, request, response) constexpr uint8_t k##name = code;
#include "command_table.def"
#undef LINKWERK_COMMAND

}  // namespace linkwerk::op
