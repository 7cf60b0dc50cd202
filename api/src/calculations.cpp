// The limit calculations, computed by the controller from the ratings of the
// output's light head.
#include <tkcmdset.h>

#include "driver.h"
#include "outputs.h"
#include "vantorlib.h"

namespace {

// The second generation writes its figure through the pointer unchecked.
uint16_t refusal(uint8_t output, const void* result) {
  // The output is checked before the pointer, so a call with both wrong gets API_INVALID_CHAN_ERR;
  // 0 lets the call go on.
  if (!vantorlib::valid_output(output)) return API_INVALID_CHAN_ERR;
  if (result == nullptr) return TKCMDSET_INVALID_PARAM_ERR;
  return 0;
}

}  // namespace

extern "C" {

// A refusal returns before the driver is looked up, so the controller is not asked and temperature
// is left as it was. The port is not checked here but handed on as given.
VANTORLIB_API uint16_t api_calc_led_temp(uint8_t port, uint8_t output, uint32_t width,
                                         float current, float* temperature) {
  if (const uint16_t refused = refusal(output, temperature)) return refused;
  return vantorlib::driver_for(port).calc_led_temp(port, output, width, current, temperature);
}

// The width is given here and the current is the result, the reverse of api_calc_max_width.
VANTORLIB_API uint16_t api_calc_max_current(uint8_t port, uint8_t output, uint32_t width,
                                            float* current) {
  if (const uint16_t refused = refusal(output, current)) return refused;
  return vantorlib::driver_for(port).calc_max_current(port, output, width, current);
}

// Width and current are both given; the figure comes back as a whole number of at most 65535.
VANTORLIB_API uint16_t api_calc_max_freq(uint8_t port, uint8_t output, uint32_t width,
                                         float current, uint16_t* frequency) {
  if (const uint16_t refused = refusal(output, frequency)) return refused;
  return vantorlib::driver_for(port).calc_max_freq(port, output, width, current, frequency);
}

VANTORLIB_API uint16_t api_calc_max_width(uint8_t port, uint8_t output, float current,
                                          uint32_t* width) {
  if (const uint16_t refused = refusal(output, width)) return refused;
  return vantorlib::driver_for(port).calc_max_width(port, output, current, width);
}

// After the checks the status is the driver's own, passed back unchanged.
VANTORLIB_API uint16_t api_calc_supply_voltage(uint8_t port, uint8_t output, uint32_t width,
                                               float current, float* voltage) {
  if (const uint16_t refused = refusal(output, voltage)) return refused;
  return vantorlib::driver_for(port).calc_supply_voltage(port, output, width, current, voltage);
}

}  // extern "C"
