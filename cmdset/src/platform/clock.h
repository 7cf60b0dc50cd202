// Time for time-outs: a monotonic millisecond count, immune to changes of
// the wall clock while a transaction waits.
#pragma once

#include <cstdint>

namespace linkwerk::platform {

int64_t monotonic_ms();

void sleep_ms(int64_t milliseconds);

}  // namespace linkwerk::platform
