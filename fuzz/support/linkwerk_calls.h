// linkwerk exports that read an answer, for the linkwerk targets and seeds.
#pragma once

#include "call_table.h"
#include "tkcmdset.h"

namespace fuzz {

// clang-format off
inline const Call kLinkwerkCalls[] = {
    {"status", [](uint8_t p) { uint16_t s; return tkcmdset_status(p, &s); }},
    {"fw_version", [](uint8_t p) { char t[TKCMDSET_FW_TEXT_SIZE]; return tkcmdset_fw_version(p, t); }},
    {"sysinfo", [](uint8_t p) { uint8_t r[TKCMDSET_SYSINFO_SIZE]; return tkcmdset_get_sysinfo(p, r); }},
    {"get_error", [](uint8_t p) { uint16_t c; uint8_t n; return tkcmdset_get_error(p, &c, &n); }},
    {"echo", [](uint8_t p) {
       // The initialiser sets the first three bytes and zeroes the rest, so the request is the
       // same on every run. The table's order matters too: run_input takes the selector modulo the
       // number of entries, so with 31 entries the selectors 4 and 35 both land here, and an entry
       // added above would change what existing inputs call.
       uint8_t in[TKCMDSET_ECHO_SIZE] = {1, 2, 3};
       // A buffer apart from in, so what the library writes here cannot alter the bytes it was
       // given to send.
       uint8_t out[TKCMDSET_ECHO_SIZE];
       // Only the status leaves the lambda; the echoed bytes are dropped with the stack frame, and
       // nothing here compares them with in.
       return tkcmdset_echo(p, in, out);
     }},
    {"hw_version", [](uint8_t p) { char t[TKCMDSET_ID_TEXT_SIZE]; return tkcmdset_hw_version(p, t); }},
    {"serial_number", [](uint8_t p) { char t[TKCMDSET_ID_TEXT_SIZE]; return tkcmdset_serial_number(p, t); }},
    {"pulse_config", [](uint8_t p) { tkcmdset_pulse_config c; return tkcmdset_get_pulse_config(p, 1, &c); }},
    {"set_pulse_config", [](uint8_t p) {
       // The empty braces zero every field, so those not set below do not carry leftover stack
       // bytes into the call, which would make one input behave differently between runs.
       tkcmdset_pulse_config c{};
       // The same width as the 100 passed to the calc calls further down, fixed so that only the
       // replies vary with the input.
       c.width = 100;
       c.current = 1.0f;
       // A setter belongs in this table because its answer comes from the input too. Here c is
       // read rather than filled in, so unlike the getters it must be complete before the call.
       return tkcmdset_set_pulse_config(p, 2, &c);
     }},
    {"pulse", [](uint8_t p) { uint32_t w; uint16_t d; float c; return tkcmdset_get_pulse(p, 1, &w, &d, &c); }},
    {"repeat", [](uint8_t p) { uint32_t a; uint16_t b; return tkcmdset_get_repeat(p, 2, &a, &b); }},
    {"trigger_map", [](uint8_t p) { uint8_t a, b; return tkcmdset_get_trigger_map(p, 0, &a, &b); }},
    {"pulse_out", [](uint8_t p) { uint8_t v; return tkcmdset_get_pulse_out(p, 0, &v); }},
    {"hv_supply", [](uint8_t p) { uint32_t v; return tkcmdset_get_hv_supply(p, 1, &v); }},
    {"volts", [](uint8_t p) { uint32_t v; return tkcmdset_get_volts(p, 0, &v); }},
    {"analog_in", [](uint8_t p) { uint16_t v; return tkcmdset_get_an_in(p, 3, &v); }},
    {"digital_in", [](uint8_t p) { uint8_t v; return tkcmdset_get_dig_in(p, 2, &v); }},
    {"special", [](uint8_t p) { uint32_t r; return tkcmdset_special(p, 81, 0, &r); }},
    {"lighthead", [](uint8_t p) { tkcmdset_lighthead_record r{}; return tkcmdset_get_lighthead_data(p, 2, &r); }},
    {"read_eeprom", [](uint8_t p) { uint8_t b[300]; return tkcmdset_read_eemem_block(p, 0x100, b, sizeof b); }},
    {"read_memory", [](uint8_t p) { uint8_t b[130]; return tkcmdset_read_mem_block(p, 0x2000, b, sizeof b); }},
    {"read_mem", [](uint8_t p) { uint8_t v; return tkcmdset_read_mem(p, 0x2000, &v); }},
    {"ip", [](uint8_t p) { uint32_t a, m, g; return tkcmdset_get_ip(p, &a, &m, &g); }},
    {"mac", [](uint8_t p) { uint8_t mac[6]; return tkcmdset_get_mac(p, mac); }},
    {"unit_addr", [](uint8_t p) { uint8_t u; return tkcmdset_get_unit_addr(p, &u); }},
    {"led_temp", [](uint8_t p) { float t; return tkcmdset_calc_led_temp(p, 1, 100, 2.0f, &t); }},
    {"max_current", [](uint8_t p) { float c; return tkcmdset_calc_max_current(p, 1, 100, &c); }},
    {"max_width", [](uint8_t p) { uint32_t w; return tkcmdset_calc_max_width(p, 2, 2.0f, &w); }},
    {"max_freq", [](uint8_t p) { uint16_t f; return tkcmdset_calc_max_freq(p, 1, 100, 2.0f, &f); }},
    {"supply_voltage", [](uint8_t p) { float v; return tkcmdset_calc_supply_voltage(p, 1, 100, 2.0f, &v); }},
    {"run_diags", [](uint8_t p) { return tkcmdset_run_diags(p, 1); }},
};
// clang-format on

}  // namespace fuzz
