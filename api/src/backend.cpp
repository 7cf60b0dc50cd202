#include "backend.h"

#include <kdx8.h>
#include <tkcmdset.h>

#include "state.h"

namespace vantorlib::backend {

uint16_t error_name(uint16_t code, char* text, uint16_t length) {
  return is_first_generation(0) ? kdx8_get_error_name(code, text, length)
                                : tkcmdset_get_error_name(code, text, length);
}

uint16_t error_text(uint16_t code, char* text, uint16_t length) {
  return is_first_generation(0) ? kdx8_get_error_text(code, text, length)
                                : tkcmdset_get_error_text(code, text, length);
}

}  // namespace vantorlib::backend
