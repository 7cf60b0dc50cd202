/*
 * Asks the controller for an output's limits and holds settings against them. read_channel_limits
 * gathers each figure that the width and current allow, while check_channel_limits compares one
 * value with one limit and words the refusal. Both return a status apart from their result, so 0
 * means that the questions were answered, not that the settings are within limits. Settings that
 * hold the output on take a path of their own through check_held_on, as their pulse width says
 * nothing about the load.
 */
#include "channel_limits.h"

#include "channel_fields.h"
#include "status_message.h"
#include "vantorclient/setup_form.h"
#include "vantorclient/statuses.h"

namespace vantorctl {

namespace {

// A calculation the controller refused leaves its figure missing; failing
// to reach the controller is a failure of the command.
template <typename T>
uint16_t keep_figure(uint16_t status, T value, std::optional<T>* figure) {
  if (status == 0) {
    *figure = value;
    return 0;
  }
  // A refusal becomes 0 so that the caller goes on to the next figure; another status comes back
  // and ends the reading.
  return is_controller_refusal(status) ? 0 : status;
}

std::string output_text(uint8_t output) { return " on output " + std::to_string(output); }

// An output held on is a pulse that does not end: only the limit of the
// longest pulse the controller computes covers it.
uint16_t check_held_on(uint8_t port, uint8_t output, const ChannelConfig& config,
                       std::string* refusal) {
  if (!(config.current > 0.0f)) return 0;
  const std::string current = float_text(config.current) + " A";
  const std::string what =
      config.mode == API_MODE_CONTINUOUS ? "continuous mode" : "the constant output";
  float limit = 0.0f;
  const uint16_t status = api_calc_max_current(port, output, kLongestPulse, &limit);
  // A refusal by the controller goes on to become a text below: an output held on is not to be
  // written without a limit to compare its current with.
  if (status != 0 && !is_controller_refusal(status)) return status;
  if (status != 0) {
    *refusal = "current=" + current + " cannot be checked for " + what + output_text(output) +
               ": the controller computes no limit for a pulse of " +
               std::to_string(kLongestPulse) + " µs (" + controller::statusName(status) + ")";
  } else if (config.current > limit) {
    *refusal = "current=" + current + " is above its limit of " + float_text(limit) + " A for " +
               what + " (the limit of a " + std::to_string(kLongestPulse) + " µs pulse)" +
               output_text(output);
  }
  return 0;
}

}  // namespace

bool holds_output_on(const ChannelConfig& config) {
  return config.mode == API_MODE_CONTINUOUS || controller::isSetupForm(config);
}

uint16_t read_channel_limits(uint8_t port, uint8_t output, const ChannelConfig& config,
                             ChannelLimits* limits) {
  *limits = {};
  // The current limit needs a width, the width limit a current and the rate limit both. With a
  // width of 100 µs and a current of 0, only max_current is asked for.
  const bool width = config.pulseWidth > 0;
  const bool current = config.current > 0.0f;
  if (width) {
    float value = 0.0f;
    const uint16_t status = api_calc_max_current(port, output, config.pulseWidth, &value);
    if (const uint16_t failure = keep_figure(status, value, &limits->max_current)) return failure;
  }
  if (current) {
    uint32_t value = 0;
    const uint16_t status = api_calc_max_width(port, output, config.current, &value);
    if (const uint16_t failure = keep_figure(status, value, &limits->max_width)) return failure;
  }
  if (width && current) {
    uint16_t value = 0;
    const uint16_t status =
        api_calc_max_freq(port, output, config.pulseWidth, config.current, &value);
    return keep_figure(status, value, &limits->max_rate);
  }
  return 0;
}

uint16_t check_channel_limits(uint8_t port, uint8_t output, const ChannelConfig& config,
                              bool only_width_changed, std::string* refusal) {
  // Cleared first, so that a string used before cannot pass for a refusal of these settings.
  refusal->clear();
  // Has to come before the test for a width of 0: continuous mode is checked by its current
  // whatever pulseWidth holds.
  if (holds_output_on(config)) return check_held_on(port, output, config, refusal);
  // A pulse without width or without current is within every limit.
  if (config.pulseWidth == 0 || !(config.current > 0.0f)) return 0;
  const std::string width = std::to_string(config.pulseWidth) + " µs";
  const std::string current = float_text(config.current) + " A";
  // Names the width in the refusal, since that is the value the user changed, and the current it
  // has to fit.
  if (only_width_changed) {
    uint32_t limit = 0;
    const uint16_t status = api_calc_max_width(port, output, config.current, &limit);
    // Unlike in read_channel_limits, a refusal by the controller is returned as well: without a
    // figure there is nothing to compare.
    if (status != 0) return status;
    if (config.pulseWidth > limit) {
      *refusal = "pulseWidth=" + width + " is above its limit of " + std::to_string(limit) +
                 " µs for a current of " + current + output_text(output);
    }
    return 0;
  }
  float limit = 0.0f;
  const uint16_t status = api_calc_max_current(port, output, config.pulseWidth, &limit);
  if (status != 0) return status;
  // A current equal to the limit passes: with a limit of 1.5 A, 1.5 is accepted and 1.6 refused.
  if (config.current > limit) {
    *refusal = "current=" + current + " is above its limit of " + float_text(limit) +
               " A for a pulse width of " + width + output_text(output);
  }
  return 0;
}

}  // namespace vantorctl
