// Writing an output's settings as the desktop program's Program does.
#pragma once

#include <cstdint>
#include <string>

#include "controller.h"
#include "vantorlib.h"

namespace vantorctl {

// Writes the active settings and, with store_default, the stored default
// too: the second generation in one checked write, the first in two, the
// default only after the active one succeeded.  0 or the failure, with
// what failed in *step.
uint16_t write_channel(const Controller& c, uint8_t output, const ChannelConfig& config,
                       bool store_default, std::string* step);

}  // namespace vantorctl
