// Outputs and trigger inputs are numbered 1 and 2 on both generations.
#pragma once

#include <cstdint>

namespace vantorlib {

inline bool valid_output(uint8_t output) { return output == 1 || output == 2; }

}  // namespace vantorlib
