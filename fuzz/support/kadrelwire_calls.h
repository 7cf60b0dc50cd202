// kadrelwire exports that read an answer, for the kadrelwire targets and seeds.
#pragma once

#include "call_table.h"
#include "kdx8.h"

namespace fuzz {

// clang-format off
inline const Call kKadrelwireCalls[] = {
    {"status", [](uint8_t p) { uint32_t w; return kdx8_status(p, &w); }},
    {"fw_version", [](uint8_t p) { char t[KDX8_ID_TEXT_SIZE]; return kdx8_fw_version(p, t); }},
    {"hw_version", [](uint8_t p) { char t[KDX8_ID_TEXT_SIZE]; return kdx8_hw_version(p, t); }},
    {"serial_number", [](uint8_t p) { char t[KDX8_ID_TEXT_SIZE]; return kdx8_serial_number(p, t); }},
    {"special", [](uint8_t p) { uint32_t r; return kdx8_special(p, 113, 1, &r); }},
    {"volts", [](uint8_t p) { uint32_t v; return kdx8_get_volts(p, 1, &v); }},
    {"pulse", [](uint8_t p) { uint32_t w; uint16_t d; float c; return kdx8_get_pulse(p, 1, &w, &d, &c); }},
    {"repeat", [](uint8_t p) { uint32_t o; uint16_t n; return kdx8_get_repeat(p, 2, &o, &n); }},
    {"trigger_map", [](uint8_t p) { uint8_t m, e; return kdx8_get_trigger_map(p, 1, &m, &e); }},
    {"lighthead", [](uint8_t p) { uint8_t b[KDX8_LIGHTHEAD_BUFFER_SIZE]; return kdx8_get_lighthead_data(p, b); }},
    {"read_eeprom", [](uint8_t p) { uint8_t b[256]; return kdx8_read_eemem_block(p, 512, b, sizeof b); }},
    {"ip", [](uint8_t p) { uint32_t a, m, g; return kdx8_get_ip(p, &a, &m, &g); }},
    {"mac", [](uint8_t p) { uint8_t mac[6]; return kdx8_get_mac(p, mac); }},
    {"led_temp", [](uint8_t p) { float t; return kdx8_calc_led_temp(p, 1, 100, 2.0f, &t); }},
    {"max_current", [](uint8_t p) { float c; return kdx8_calc_max_current(p, 2, 100, &c); }},
    {"max_width", [](uint8_t p) { uint32_t w; return kdx8_calc_max_width(p, 1, 2.0f, &w); }},
    {"max_freq", [](uint8_t p) { uint16_t f; return kdx8_calc_max_freq(p, 1, 100, 2.0f, &f); }},
    {"supply_voltage", [](uint8_t p) { float v; return kdx8_calc_supply_voltage(p, 1, 100, 2.0f, &v); }},
    {"run_diags", [](uint8_t p) { return kdx8_run_diags(p, 0); }},
};
// clang-format on

}  // namespace fuzz
