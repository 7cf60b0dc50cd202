/*
 * Turns a port's recorded generation into a reference to its constant table.
 */
#include "driver.h"

#include "state.h"

namespace vantorlib {

const Driver& driver_for(uint8_t port) {
  return is_first_generation(port) ? gen1::kDriver : gen2::kDriver;
}

}  // namespace vantorlib
