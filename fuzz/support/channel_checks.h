// What every profile reader promises about the records it hands out: they
// are safe to show and to program, so sanitising them changes nothing.
#pragma once

#include <cstdlib>

#include "vantorclient/profile_file.h"

namespace fuzz {

inline bool same_record(const ChannelConfig& a, const ChannelConfig& b) {
  return a.input == b.input && a.trigger == b.trigger && a.mode == b.mode && a.repeat == b.repeat &&
         a.pulseDelay == b.pulseDelay && a.current == b.current && a.pulseWidth == b.pulseWidth &&
         a.offTime == b.offTime;
}

inline void require_safe(const ChannelConfig& record) {
  if (!same_record(record, profile::sanitised(record))) std::abort();
}

}  // namespace fuzz
