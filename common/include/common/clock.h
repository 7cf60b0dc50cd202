// The clock every wait is measured on: changes of the wall clock must
// neither shorten nor stretch a time-out.
#pragma once

#include <time.h>

#include <cstdint>

namespace common {

// Since an arbitrary start; only differences mean anything.
int64_t monotonic_ns();
inline int64_t monotonic_ms() { return monotonic_ns() / 1000000; }

// The monotonic time timeout_ms from now, for the waits that take an end
// time rather than a length (pthread_mutex_clocklock, clock_nanosleep).
timespec monotonic_after(int64_t timeout_ms);

// Sleeps at least milliseconds, also when signals interrupt the sleep;
// returns at once for 0 or less.
void sleep_ms(int64_t milliseconds);

}  // namespace common
