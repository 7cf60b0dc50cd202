// Calls that both generations offer under the same name, each sent to the
// backend that serves the port.  This is the one place that decides; the
// generation-specific paths (channel configuration, device settings, light
// data) ask is_first_generation() themselves.
#pragma once

#include <cstdint>

namespace vantorlib::backend {

uint16_t shutdown(uint8_t port);
uint16_t status(uint8_t port, uint16_t* word);
uint16_t special(uint8_t port, uint16_t function, uint32_t value, uint32_t* result);
uint16_t run_diags(uint8_t port, uint8_t selector);
uint16_t get_volts(uint8_t port, uint8_t channel, uint32_t* value);
uint16_t trigger(uint8_t port, uint8_t output);
uint16_t read_eemem_block(uint8_t port, uint16_t address, uint8_t* block, uint16_t length);
uint16_t write_eemem_block(uint8_t port, uint16_t address, const uint8_t* block,
                           uint16_t length);
uint16_t get_ip(uint8_t port, uint32_t* address, uint32_t* mask, uint32_t* gateway);
uint16_t set_ip(uint8_t port, uint32_t address, uint32_t mask, uint32_t gateway);
uint16_t get_mac(uint8_t port, uint8_t mac[6]);

uint16_t calc_led_temp(uint8_t port, uint8_t output, uint32_t width, float current,
                       float* temperature);
uint16_t calc_max_current(uint8_t port, uint8_t output, uint32_t width, float* current);
uint16_t calc_max_freq(uint8_t port, uint8_t output, uint32_t width, float current,
                       uint16_t* frequency);
uint16_t calc_max_width(uint8_t port, uint8_t output, float current, uint32_t* width);
uint16_t calc_supply_voltage(uint8_t port, uint8_t output, uint32_t width, float current,
                             float* voltage);

// The catalogue lookups have no port: they follow port 0's generation.
uint16_t error_name(uint16_t code, char* text, uint16_t length);
uint16_t error_text(uint16_t code, char* text, uint16_t length);

}  // namespace vantorlib::backend
