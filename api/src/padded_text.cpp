/*
 * Copies and pads in one forward pass: with length 5, "ab" becomes a, b, NUL, space, space.
 */
#include "padded_text.h"

#include <cstring>

namespace vantorlib {

void copy_padded(char* buffer, size_t length, const char* source) {
  size_t i = 0;
  for (; i < length; ++i) {
    buffer[i] = source[i];
    if (source[i] == '\0') {
      ++i;
      break;
    }
  }
  if (i < length) std::memset(buffer + i, ' ', length - i);
}

}  // namespace vantorlib
