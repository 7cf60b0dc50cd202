// The limit model of a light head.  A pulse heats the LED junction with its
// energy, so the allowed current falls with the square root of the width
// (constant I^2 t) up to the head's absolute current and width; the pulse rate
// follows from a duty-cycle limit that the average current also bounds; the
// junction temperature and the supply voltage the pulse needs are first-order
// step responses that rise with current and width.
#pragma once

#include <cstdint>

#include "vantorsim/gen2_model.h"

namespace vantorsim::gen2 {

// The controller's highest pulse rate, whatever the head allows.
constexpr uint16_t kMaxPulseRate = 20000;

// Each returns 0 or the controller status that refuses the inputs (zero or
// non-finite values, a current or width beyond the head's ratings).
uint16_t limit_max_width(const Gen2HeadRatings& head, float current, uint32_t* width);
uint16_t limit_max_current(const Gen2HeadRatings& head, uint32_t width, float* current);
uint16_t limit_max_frequency(const Gen2HeadRatings& head, uint32_t width, float current,
                             uint16_t* hertz);
uint16_t limit_led_temperature(const Gen2HeadRatings& head, uint32_t width, float current,
                               float* celsius);
uint16_t limit_supply_voltage(const Gen2HeadRatings& head, uint32_t width, float current,
                              float* volts);

}  // namespace vantorsim::gen2
