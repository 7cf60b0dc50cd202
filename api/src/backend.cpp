#include "backend.h"

#include <kdx8.h>
#include <tkcmdset.h>

#include "state.h"

namespace vantorlib::backend {

uint16_t shutdown(uint8_t port) {
  return is_first_generation(port) ? kdx8_shutdown(port) : tkcmdset_shutdown(port);
}

uint16_t status(uint8_t port, uint16_t* word) {
  *word = 0;
  if (is_first_generation(port)) {
    uint32_t wide = 0;
    uint16_t result = kdx8_status(port, &wide);
    *word = static_cast<uint16_t>(wide);
    return result;
  }
  return tkcmdset_status(port, word);
}

uint16_t special(uint8_t port, uint16_t function, uint32_t value, uint32_t* result) {
  return is_first_generation(port) ? kdx8_special(port, function, value, result)
                                   : tkcmdset_special(port, function, value, result);
}

uint16_t run_diags(uint8_t port, uint8_t selector) {
  return is_first_generation(port) ? kdx8_run_diags(port, selector)
                                   : tkcmdset_run_diags(port, selector);
}

uint16_t get_volts(uint8_t port, uint8_t channel, uint32_t* value) {
  return is_first_generation(port) ? kdx8_get_volts(port, channel, value)
                                   : tkcmdset_get_volts(port, channel, value);
}

uint16_t trigger(uint8_t port, uint8_t output) {
  return is_first_generation(port) ? kdx8_trigger(port, output) : tkcmdset_trigger(port, output);
}

uint16_t read_eemem_block(uint8_t port, uint16_t address, uint8_t* block, uint16_t length) {
  return is_first_generation(port) ? kdx8_read_eemem_block(port, address, block, length)
                                   : tkcmdset_read_eemem_block(port, address, block, length);
}

uint16_t write_eemem_block(uint8_t port, uint16_t address, const uint8_t* block,
                           uint16_t length) {
  return is_first_generation(port) ? kdx8_write_eemem_block(port, address, block, length)
                                   : tkcmdset_write_eemem_block(port, address, block, length);
}

uint16_t get_ip(uint8_t port, uint32_t* address, uint32_t* mask, uint32_t* gateway) {
  return is_first_generation(port) ? kdx8_get_ip(port, address, mask, gateway)
                                   : tkcmdset_get_ip(port, address, mask, gateway);
}

uint16_t set_ip(uint8_t port, uint32_t address, uint32_t mask, uint32_t gateway) {
  return is_first_generation(port) ? kdx8_set_ip(port, address, mask, gateway)
                                   : tkcmdset_set_ip(port, address, mask, gateway);
}

uint16_t get_mac(uint8_t port, uint8_t mac[6]) {
  return is_first_generation(port) ? kdx8_get_mac(port, mac) : tkcmdset_get_mac(port, mac);
}

uint16_t calc_led_temp(uint8_t port, uint8_t output, uint32_t width, float current,
                       float* temperature) {
  return is_first_generation(port)
             ? kdx8_calc_led_temp(port, output, width, current, temperature)
             : tkcmdset_calc_led_temp(port, output, width, current, temperature);
}

uint16_t calc_max_current(uint8_t port, uint8_t output, uint32_t width, float* current) {
  return is_first_generation(port) ? kdx8_calc_max_current(port, output, width, current)
                                   : tkcmdset_calc_max_current(port, output, width, current);
}

uint16_t calc_max_freq(uint8_t port, uint8_t output, uint32_t width, float current,
                       uint16_t* frequency) {
  return is_first_generation(port)
             ? kdx8_calc_max_freq(port, output, width, current, frequency)
             : tkcmdset_calc_max_freq(port, output, width, current, frequency);
}

uint16_t calc_max_width(uint8_t port, uint8_t output, float current, uint32_t* width) {
  return is_first_generation(port) ? kdx8_calc_max_width(port, output, current, width)
                                   : tkcmdset_calc_max_width(port, output, current, width);
}

uint16_t calc_supply_voltage(uint8_t port, uint8_t output, uint32_t width, float current,
                             float* voltage) {
  return is_first_generation(port)
             ? kdx8_calc_supply_voltage(port, output, width, current, voltage)
             : tkcmdset_calc_supply_voltage(port, output, width, current, voltage);
}

// Codes reported by a controller mean different things on the two
// generations: they, and linkwerk's, follow port 0's generation.  The
// codes kadrelwire raises on the PC (-30000 downwards) are held only by its
// catalogue and the API's own (-20000 downwards) only by linkwerk's, so those
// are named from the catalogue that has them, whatever port 0 is: a failed
// first-generation open on another port reads as what it is.
namespace {

bool named_by_first_generation(uint16_t code) {
  constexpr uint16_t kKadrelwireHighest = 35536;  // -30000
  constexpr uint16_t kKadrelwireLowest = 25537;   // -39999
  constexpr uint16_t kApiHighest = 45536;         // -20000
  if (code >= kKadrelwireLowest && code <= kKadrelwireHighest) return true;
  if (code > kKadrelwireHighest && code <= kApiHighest) return false;
  return is_first_generation(0);
}

}  // namespace

uint16_t error_name(uint16_t code, char* text, uint16_t length) {
  return named_by_first_generation(code) ? kdx8_get_error_name(code, text, length)
                                         : tkcmdset_get_error_name(code, text, length);
}

uint16_t error_text(uint16_t code, char* text, uint16_t length) {
  return named_by_first_generation(code) ? kdx8_get_error_text(code, text, length)
                                         : tkcmdset_get_error_text(code, text, length);
}

}  // namespace vantorlib::backend
