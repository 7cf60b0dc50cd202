// Time for time-outs: a monotonic millisecond count, immune to changes of
// the wall clock while a transaction waits.
#pragma once

#include <cstdint>

namespace linkwerk::platform {

int64_t monotonic_ms();

// Gives the rest of the time slice away, so that a controller on the same
// machine (or a simulator) gets to answer before the first look.
void yield_processor();

void sleep_ms(int64_t milliseconds);

}  // namespace linkwerk::platform
