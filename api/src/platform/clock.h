// The monotonic clock, for every wait of the library: wall-clock changes
// must neither shorten nor stretch a time-out.
#pragma once

#include <cstdint>

namespace vantorlib::platform {

// Since an arbitrary start; only differences mean anything.
uint64_t monotonic_ns();
inline uint64_t monotonic_ms() { return monotonic_ns() / 1000000u; }

// Sleeps at least milliseconds, also when signals interrupt the sleep.
void sleep_ms(uint32_t milliseconds);

}  // namespace vantorlib::platform
