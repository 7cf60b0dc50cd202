// The limit calculations, computed by the controller from the ratings of the
// output's light head.
#include <tkcmdset.h>

#include "backend.h"
#include "vantorlib.h"

namespace {
bool valid_output(uint8_t output) { return output == 1 || output == 2; }
}  // namespace

extern "C" {

VANTORLIB_API uint16_t api_calc_led_temp(uint8_t port, uint8_t output, uint32_t width,
                                         float current, float* temperature) {
  if (!valid_output(output)) return API_INVALID_CHAN_ERR;
  return vantorlib::backend::calc_led_temp(port, output, width, current, temperature);
}

VANTORLIB_API uint16_t api_calc_max_current(uint8_t port, uint8_t output, uint32_t width,
                                            float* current) {
  if (!valid_output(output)) return API_INVALID_CHAN_ERR;
  return vantorlib::backend::calc_max_current(port, output, width, current);
}

VANTORLIB_API uint16_t api_calc_max_freq(uint8_t port, uint8_t output, uint32_t width,
                                         float current, uint16_t* frequency) {
  if (!valid_output(output)) return API_INVALID_CHAN_ERR;
  return vantorlib::backend::calc_max_freq(port, output, width, current, frequency);
}

VANTORLIB_API uint16_t api_calc_max_width(uint8_t port, uint8_t output, float current,
                                          uint32_t* width) {
  if (!valid_output(output)) return API_INVALID_CHAN_ERR;
  return vantorlib::backend::calc_max_width(port, output, current, width);
}

VANTORLIB_API uint16_t api_calc_supply_voltage(uint8_t port, uint8_t output, uint32_t width,
                                               float current, float* voltage) {
  if (!valid_output(output)) return API_INVALID_CHAN_ERR;
  return vantorlib::backend::calc_supply_voltage(port, output, width, current, voltage);
}

}  // extern "C"
