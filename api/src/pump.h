// A wait that keeps the client's events flowing, so that a GUI client stays
// responsive while the library pauses before a rollback.
#pragma once

#include <cstdint>

#include "vantorlib.h"

namespace vantorlib {

void set_pump_hook(api_pump_hook hook, void* context);

// Waits at least milliseconds, calling the client's hook all the while.
// Returns 0, or TKTIME_ABORT_ERR as soon as the hook says the application
// is quitting.
uint16_t pump_delay(uint32_t milliseconds);

}  // namespace vantorlib
