// Names and texts of status codes, from one of the two libraries'
// catalogues.  Everything that talks to a controller goes through the port's
// driver instead (driver.h).
#pragma once

#include <cstdint>

namespace vantorlib::backend {

// The catalogue lookups have no port: a code only one catalogue holds is
// looked up there, any other by port 0's generation.
uint16_t error_name(uint16_t code, char* text, uint16_t length);
uint16_t error_text(uint16_t code, char* text, uint16_t length);

}  // namespace vantorlib::backend
