// Texts handed to clients fill their whole buffer: the text, one NUL, then
// spaces.  A text that does not fit is cut without a terminator, so a
// client that needs one passes one byte less than its buffer.
#pragma once

#include <cstddef>

namespace vantorlib {

// source must be NUL-terminated.  Writes exactly length bytes of buffer.
void copy_padded(char* buffer, size_t length, const char* source);

}  // namespace vantorlib
