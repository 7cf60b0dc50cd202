// The five device-wide settings: slew rate of each output, differential mode
// of each trigger input, the 48 V limit.  Where they live is the driver's.
#include <tkcmdset.h>

#include "driver.h"
#include "vantorlib.h"

extern "C" {

VANTORLIB_API uint16_t api_get_configuration(uint8_t port, uint8_t* slew, uint8_t* differential,
                                             uint8_t* limit48V, uint8_t* spare) {
  if (slew == nullptr || differential == nullptr || limit48V == nullptr || spare == nullptr) {
    return TKCMDSET_INVALID_PARAM_ERR;
  }
  *limit48V = 0;
  *spare = 0;
  return vantorlib::driver_for(port).get_settings(port, slew, differential, limit48V);
}

VANTORLIB_API uint16_t api_set_configuration(uint8_t port, const uint8_t* slew,
                                             uint8_t* differential, uint8_t limit48V,
                                             uint8_t /*spare*/) {
  if (slew == nullptr || differential == nullptr) return TKCMDSET_INVALID_PARAM_ERR;
  return vantorlib::driver_for(port).set_settings(port, slew, differential, limit48V);
}

}  // extern "C"
