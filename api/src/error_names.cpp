// Names and texts of status codes.  They come from the catalogue of port 0's
// generation: a client with one controller gets the catalogue that knows its
// codes.
#include <cstdint>

#include "backend.h"
#include "padded_text.h"
#include "vantorlib.h"

namespace {

// Both catalogues promise texts shorter than this.
constexpr uint16_t kScratchSize = 400;

using Lookup = uint16_t (*)(uint16_t, char*, uint16_t);

uint16_t look_up(Lookup lookup, uint16_t code, char* buffer, uint16_t length) {
  char scratch[kScratchSize] = {};
  const uint16_t status = lookup(code, scratch, kScratchSize);
  scratch[kScratchSize - 1] = '\0';
  if (buffer != nullptr) vantorlib::copy_padded(buffer, length, scratch);
  return status;
}

}  // namespace

extern "C" {

VANTORLIB_API uint16_t api_get_error_name(uint16_t code, char* buffer, uint16_t length) {
  return look_up(vantorlib::backend::error_name, code, buffer, length);
}

VANTORLIB_API uint16_t api_get_error_text(uint16_t code, char* buffer, uint16_t length) {
  return look_up(vantorlib::backend::error_text, code, buffer, length);
}

}  // extern "C"
