// The limits the controller computes from an output's light head, and the
// check of new settings against them before anything is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vantorlib.h"

namespace vantorctl {

// A figure is missing where it cannot be asked for (a width or current of
// 0) or where the controller cannot compute it (no light head, values
// beyond its ratings).
struct ChannelLimits {
  std::optional<float> max_current;   // A, for the pulse width
  std::optional<uint32_t> max_width;  // µs, for the current
  std::optional<uint16_t> max_rate;   // Hz, for both
};

// 0, or the status of a calculation that failed on the way to the
// controller.
uint16_t read_channel_limits(uint8_t port, uint8_t output, const ChannelConfig& config,
                             ChannelLimits* limits);

// The longest pulse an output is set to, in µs: the limit for it is the
// limit for an output held on.
constexpr uint32_t kLongestPulse = 100000;

// Whether the settings hold the output on rather than pulse it: continuous
// mode, and the low constant output for aligning optics (test mode at the
// longest pulse and no more than 0.2 A).
bool holds_output_on(const ChannelConfig& config);

// Checks the current against the largest current for the pulse width or,
// when only the width changed, the width against the largest width for the
// current.  Settings that hold the output on are checked against the
// largest current for the longest pulse instead, and refused where the
// controller computes no such limit.  Returns 0 with an empty refusal when the settings may be
// written, 0 with the refusal (naming field, value and limit) when not, or
// the status of a calculation that failed.
uint16_t check_channel_limits(uint8_t port, uint8_t output, const ChannelConfig& config,
                              bool only_width_changed, std::string* refusal);

}  // namespace vantorctl
