#include "backend.h"

#include <kdx8.h>
#include <tkcmdset.h>

#include "state.h"

namespace vantorlib::backend {

// Codes reported by a controller mean different things on the two
// generations: they, and linkwerk's, follow port 0's generation.  The codes
// kadrelwire raises on the PC (-30000 downwards) are held only by its
// catalogue and the API's own (-20000 downwards) only by linkwerk's, so those
// are named from the catalogue that has them, whatever port 0 is: a failed
// first-generation open on another port reads as what it is.
namespace {

bool named_by_first_generation(uint16_t code) {
  constexpr uint16_t kKadrelwireHighest = 35536;  // -30000
  constexpr uint16_t kKadrelwireLowest = 25537;   // -39999
  constexpr uint16_t kApiHighest = 45536;         // -20000
  if (code >= kKadrelwireLowest && code <= kKadrelwireHighest) return true;
  if (code > kKadrelwireHighest && code <= kApiHighest) return false;
  return is_first_generation(0);
}

}  // namespace

uint16_t error_name(uint16_t code, char* text, uint16_t length) {
  return named_by_first_generation(code) ? kdx8_get_error_name(code, text, length)
                                         : tkcmdset_get_error_name(code, text, length);
}

uint16_t error_text(uint16_t code, char* text, uint16_t length) {
  return named_by_first_generation(code) ? kdx8_get_error_text(code, text, length)
                                         : tkcmdset_get_error_text(code, text, length);
}

}  // namespace vantorlib::backend
