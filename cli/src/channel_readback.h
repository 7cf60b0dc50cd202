// What the controller keeps of the settings it was sent.  Its mode rules
// may keep something else than was asked (a repeat count turns a single
// pulse into a train, test mode has no trigger input); a script must learn
// of that rather than believe the write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vantorlib.h"

namespace vantorctl {

struct Adjustment {
  uint8_t output = 0;
  std::string field;
  std::string asked;
  std::string kept;
};

// The fields in which kept differs from asked where it matters: the repeat
// count and off time of a train only, the edge only of an output on a
// trigger input, and the desktop program's Setup as the constant output
// that the controller reports it as.
std::vector<Adjustment> adjustments(uint8_t output, const ChannelConfig& asked,
                                    const ChannelConfig& kept);

// "output 2 keeps mode=train where mode=pulsed was asked"
std::string adjustment_text(const Adjustment& adjustment);

}  // namespace vantorctl
