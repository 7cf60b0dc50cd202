// Names and texts of the status codes, and the library's version.
#include <cstring>

#include "kdx8.h"

namespace {

constexpr uint16_t kVersion = 0x0100;

struct Row {
  uint16_t code;
  const char* name;
  const char* text;
};

// Expands the same list as the enum in kdx8.h, so a code and its name cannot drift apart.
constexpr Row kRows[] = {
#define KDX8_STATUS(name, code, text) {code, #name, text},
#include "kdx8_status.def"
#undef KDX8_STATUS
};

constexpr Row kSuccess = {KDX8_OK, "KDX8_OK", "The operation succeeded."};
constexpr Row kUnknown = {0, "Unknown Error", "No further information."};

const Row& find(uint16_t code) {
  // Success is answered before the search because the enum adds KDX8_OK outside the list.
  if (code == KDX8_OK) return kSuccess;
  for (const Row& row : kRows)
    if (row.code == code) return row;
  return kUnknown;
}

// Always terminated inside the buffer, whatever its size.
uint16_t copy_text(const char* text, char* buffer, uint16_t length) {
  if (buffer == nullptr || length == 0) return KDX8_INVALID_ARGUMENT_ERR;
  // One byte is held back for the terminator: length 5 with "KDX8_OK" copies four characters and
  // puts the NUL at index 4. The check for length 0 must come first, or length - 1u would wrap to
  // a huge limit.
  size_t n = strnlen(text, length - 1u);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return KDX8_OK;
}

}  // namespace

extern "C" {

KDX8_API uint16_t kdx8_get_error_name(uint16_t code, char* buffer, uint16_t length) {
  return copy_text(find(code).name, buffer, length);
}

KDX8_API uint16_t kdx8_get_error_text(uint16_t code, char* buffer, uint16_t length) {
  return copy_text(find(code).text, buffer, length);
}

KDX8_API uint16_t kdx8_get_dll_version(void) { return kVersion; }

}  // extern "C"
