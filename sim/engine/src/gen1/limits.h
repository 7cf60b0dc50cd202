// The limits the controller derives from its light head's ratings.  Each
// returns false when the figure cannot be computed (no head, a current of
// zero, a value out of range); the controller then refuses the request.
#pragma once

#include <cstdint>

#include "vantorsim/gen1_model.h"

namespace vantorsim::gen1 {

// The pulse energy a head takes at full current, spread over a longer pulse
// at a lower current: width x current stays below max_current x
// full_current_width, and neither exceeds its own maximum.
bool max_width(const Gen1HeadRatings& head, float current, uint32_t* width);
bool max_current(const Gen1HeadRatings& head, uint32_t width, float* current);
// The duty-cycle limit, at most 65535 Hz.
bool max_frequency(const Gen1HeadRatings& head, uint32_t width, float current, uint16_t* hertz);
bool led_temperature(const Gen1HeadRatings& head, uint32_t width, float current, float* celsius);
bool supply_voltage(const Gen1HeadRatings& head, uint32_t width, float current, float* volts);

}  // namespace vantorsim::gen1
