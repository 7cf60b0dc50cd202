#include "platform/clock.h"

#include "common/clock.h"

// The library's waits and the controller libraries' share one clock.
namespace vantorlib::platform {

uint64_t monotonic_ns() { return static_cast<uint64_t>(common::monotonic_ns()); }

void sleep_ms(uint32_t milliseconds) { common::sleep_ms(milliseconds); }

}  // namespace vantorlib::platform
