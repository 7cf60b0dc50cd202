/*
 * Works out pulse limits, LED temperature and supply voltage from a head's ratings, with no state
 * shared between calls. Inputs are checked before they reach a formula, which keeps zero out of
 * the divisions, and the result pointer is written only when the function returns true.
 */
#include "gen1/limits.h"

#include <algorithm>
#include <cmath>

namespace vantorsim::gen1 {
namespace {

bool usable_current(const Gen1HeadRatings& head, float current) {
  return std::isfinite(current) && current > 0.0f && current <= head.max_current;
}

double energy_budget(const Gen1HeadRatings& head) {
  return static_cast<double>(head.max_current) * head.full_current_width;
}

// The share of the thermal time constant a pulse lasts heats the junction
// towards the steady rise; 2 ms stands for a small head.
constexpr double kThermalTimeUs = 2000.0;

}  // namespace

bool max_width(const Gen1HeadRatings& head, float current, uint32_t* width) {
  if (!usable_current(head, current)) return false;
  // With 10 A allowed at a width of 1000 the budget is 10000, so 4 A gives 2500 unless max_width
  // is lower.
  double limit = std::min<double>(head.max_width, energy_budget(head) / current);
  *width = static_cast<uint32_t>(limit);
  return true;
}

bool max_current(const Gen1HeadRatings& head, uint32_t width, float* current) {
  if (width == 0 || width > head.max_width) return false;
  *current = static_cast<float>(std::min<double>(head.max_current, energy_budget(head) / width));
  return true;
}

bool max_frequency(const Gen1HeadRatings& head, uint32_t width, float current, uint16_t* hertz) {
  if (width == 0 || width > head.max_width || !usable_current(head, current)) return false;
  // A max_duty of 0.05 and a width of 200 give 250 Hz; 0.1 and a width of 1 give 100000, cut to
  // 65535 to fit the result.
  double limit = head.max_duty * 1e6 / width;
  *hertz = static_cast<uint16_t>(std::min(65535.0, std::floor(limit)));
  return true;
}

bool led_temperature(const Gen1HeadRatings& head, uint32_t width, float current, float* celsius) {
  if (width > head.max_width || !usable_current(head, current)) return false;
  double power = static_cast<double>(head.forward_voltage) * current;
  // Width 0 gives a share of 0 and so the ambient temperature; width 2000 gives about 0.63 of the
  // steady rise.
  double share = 1.0 - std::exp(-static_cast<double>(width) / kThermalTimeUs);
  *celsius = static_cast<float>(head.ambient + head.thermal_resistance * power * share);
  return true;
}

bool supply_voltage(const Gen1HeadRatings& head, uint32_t width, float current, float* volts) {
  if (width > head.max_width || !usable_current(head, current)) return false;
  *volts = head.forward_voltage + current * head.series_resistance;
  return true;
}

}  // namespace vantorsim::gen1
