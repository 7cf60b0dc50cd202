/*
 * Holds the library's single SharedState as a function-local static, built on first use, whichever
 * source file asks first.
 */
#include "state.h"

namespace vantorlib {

SharedState& state() {
  static SharedState shared;
  return shared;
}

bool is_first_generation(uint8_t port) {
  return port < kPortCount && state().first_generation[port] != 0;
}

void set_first_generation(uint8_t port, bool first) {
  if (port < kPortCount) state().first_generation[port] = first ? 1 : 0;
}

}  // namespace vantorlib
