/*
 * Computes what a light head can take from its ratings, with no state of its own. Each limit
 * function first validates its inputs against the ratings and returns a status; its result is
 * written only on OK, so callers must test the status before using it. Width and current trade off
 * by a square law, the pulse rate follows from a duty limit, and temperature and supply voltage
 * rise exponentially with pulse width.
 */
#include "gen2/limits.h"

#include <algorithm>
#include <cmath>

#include "gen2/status.h"

namespace vantorsim::gen2 {

namespace {

// The finite test has to come first: NaN compares false with everything and would pass both range
// checks. A current equal to max_current is accepted.
uint16_t check_current(const Gen2HeadRatings& head, float current) {
  if (!std::isfinite(current) || current <= 0.0f) return TKCMDSET_INVALID_PARAM_ERR;
  if (current > head.max_current) return TKLIGHT_MAX_CURR_ERR;
  return OK;
}

// Zero is refused because limit_max_current and limit_max_frequency divide by the width.
uint16_t check_width(const Gen2HeadRatings& head, uint32_t width) {
  if (width == 0) return TKCMDSET_INVALID_PARAM_ERR;
  // A "negative" width arrives as a huge unsigned one and ends up here.
  if (width > head.max_width) return TKLIGHT_MAX_WIDTH_ERR;
  return OK;
}

// When both values are bad, the width's error is the one reported.
uint16_t check_pulse(const Gen2HeadRatings& head, uint32_t width, float current) {
  uint16_t status = check_width(head, width);
  return status != OK ? status : check_current(head, current);
}

// The fraction of its final value that an exponential rise reaches within the pulse, from 0 up to
// 1. A width equal to the time constant gives about 0.63.
double step_response(uint32_t width, float time_constant_us) {
  return 1.0 - std::exp(-static_cast<double>(width) / static_cast<double>(time_constant_us));
}

// A fixed forward voltage plus the drop across the series resistance, which grows with the
// current.
double head_voltage(const Gen2HeadRatings& head, float current) {
  return static_cast<double>(head.forward_voltage) +
         static_cast<double>(head.series_resistance) * current;
}

}  // namespace

// Holds current squared times width constant: at half the maximum current the allowed width is
// four times full_current_width, unless max_width is smaller. Capping before the cast also keeps a
// tiny current from overflowing the integer.
uint16_t limit_max_width(const Gen2HeadRatings& head, float current, uint32_t* width) {
  uint16_t status = check_current(head, current);
  if (status != OK) return status;
  double ratio = static_cast<double>(head.max_current) / current;
  double allowed = static_cast<double>(head.full_current_width) * ratio * ratio;
  *width = static_cast<uint32_t>(std::min(allowed, static_cast<double>(head.max_width)));
  return OK;
}

// The inverse of limit_max_width: four times full_current_width allows half the maximum current.
// Widths below full_current_width would give more than max_current, so the result is capped there.
uint16_t limit_max_current(const Gen2HeadRatings& head, uint32_t width, float* current) {
  uint16_t status = check_width(head, width);
  if (status != OK) return status;
  double allowed =
      head.max_current * std::sqrt(static_cast<double>(head.full_current_width) / width);
  *current = static_cast<float>(std::min(allowed, static_cast<double>(head.max_current)));
  return OK;
}

uint16_t limit_max_frequency(const Gen2HeadRatings& head, uint32_t width, float current,
                             uint16_t* hertz) {
  uint16_t status = check_pulse(head, width, current);
  if (status != OK) return status;
  // The stricter of two limits: the head's own duty limit, and the share of time at this current
  // that keeps the average within max_average_current.
  double duty = std::min(static_cast<double>(head.max_duty),
                         static_cast<double>(head.max_average_current) / current);
  // Width is in microseconds, so a duty of 0.25 with 1000 gives 250 Hz. A fractional rate is
  // rounded down by the cast below.
  double rate = duty * 1e6 / width;
  *hertz = static_cast<uint16_t>(std::min(rate, static_cast<double>(kMaxPulseRate)));
  return OK;
}

uint16_t limit_led_temperature(const Gen2HeadRatings& head, uint32_t width, float current,
                               float* celsius) {
  uint16_t status = check_pulse(head, width, current);
  if (status != OK) return status;
  double power = head_voltage(head, current) * current;
  // The steady rise, thermal resistance times power, is scaled by how much of it one pulse has
  // time to build up. Pulse rate plays no part.
  double rise = head.thermal_resistance * power * step_response(width, head.thermal_time_us);
  *celsius = static_cast<float>(head.ambient + rise);
  return OK;
}

uint16_t limit_supply_voltage(const Gen2HeadRatings& head, uint32_t width, float current,
                              float* volts) {
  uint16_t status = check_pulse(head, width, current);
  if (status != OK) return status;
  // The droop grows with the share of maximum current and with width, and nears the full
  // droop_voltage only for long pulses at max_current.
  double droop = static_cast<double>(head.droop_voltage) * (current / head.max_current) *
                 step_response(width, head.droop_time_us);
  *volts = static_cast<float>(head_voltage(head, current) + droop);
  return OK;
}

}  // namespace vantorsim::gen2
