#ifndef VANTORCLIENT_SETUP_FORM_H
#define VANTORCLIENT_SETUP_FORM_H

#include "vantorlib.h"

#include <cstdint>

// Setup, the constant low light for aligning optics, travels as a test-mode
// record with a full-length pulse at a very low current.  vantorlib sends
// such a record as the controller's alignment mode, so a client that draws
// it or checks its current must know it by the same rule.
namespace controller {

constexpr uint32_t kSetupWidth = 100000;
constexpr double kSetupCurrentCeiling = 0.2;

inline bool isSetupForm(const ChannelConfig &config)
{
    return config.mode == API_MODE_TEST && config.pulseWidth == kSetupWidth
           && static_cast<double>(config.current) <= kSetupCurrentCeiling;
}

} // namespace controller

#endif // VANTORCLIENT_SETUP_FORM_H
