#include "pump.h"

#include <algorithm>

#include <tkcmdset.h>

#include "platform/clock.h"

namespace vantorlib {

namespace {

// Short enough that a window repaints smoothly, long enough not to spin.
constexpr uint32_t kPumpIntervalMs = 10;

struct PumpHook {
  api_pump_hook hook = nullptr;
  void* context = nullptr;
};

PumpHook& registered() {
  static PumpHook pump;
  return pump;
}

}  // namespace

void set_pump_hook(api_pump_hook hook, void* context) {
  registered().hook = hook;
  registered().context = context;
}

uint16_t pump_delay(uint32_t milliseconds) {
  const PumpHook pump = registered();
  if (pump.hook == nullptr) {
    platform::sleep_ms(milliseconds);
    return 0;
  }
  // Counted in nanoseconds: whole milliseconds would end the wait up to one
  // early.
  const uint64_t deadline = platform::monotonic_ns() + uint64_t{milliseconds} * 1000000u;
  for (;;) {
    if (pump.hook(pump.context) != 0) return TKTIME_ABORT_ERR;
    const uint64_t now = platform::monotonic_ns();
    if (now >= deadline) return 0;
    const uint64_t remaining_ms = (deadline - now + 999999u) / 1000000u;
    platform::sleep_ms(static_cast<uint32_t>(std::min<uint64_t>(kPumpIntervalMs, remaining_ms)));
  }
}

}  // namespace vantorlib

extern "C" VANTORLIB_API void api_set_pump_hook(api_pump_hook hook, void* context) {
  vantorlib::set_pump_hook(hook, context);
}
