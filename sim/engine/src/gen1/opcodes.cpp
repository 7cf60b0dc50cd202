// The first-generation controller's commands: one row per opcode with its
// name, its argument and result lengths (after the sequence byte) and its
// handler.  Every command but the EEPROM write takes a fixed number of
// arguments, and a request with another count is refused.
#include "gen1/state.h"

namespace vantorsim::gen1 {

namespace {

constexpr auto kAnyLength = RequestLength::variable();
constexpr auto kCounted = ResponseLength::variable();

constexpr Command kCommands[] = {
    {"status", 0x01, RequestLength(0), ResponseLength(2), &State::status},
    {"firmware_version", 0x02, RequestLength(0), ResponseLength(20), &State::firmware_version},
    {"hardware_version", 0x03, RequestLength(0), ResponseLength(20), &State::hardware_version},
    {"serial_number", 0x04, RequestLength(0), ResponseLength(20), &State::serial_number},
    {"run_diagnostics", 0x05, RequestLength(1), ResponseLength(0), &State::run_diagnostics},
    {"special", 0x06, RequestLength(6), ResponseLength(4), &State::special},
    {"get_volts", 0x07, RequestLength(1), ResponseLength(4), &State::get_volts},
    {"trigger", 0x08, RequestLength(1), ResponseLength(0), &State::trigger},
    // The count of bytes to read is an argument.
    {"read_eeprom", 0x10, RequestLength(3), kCounted, &State::read_eeprom},
    // Address and count, then that many bytes.
    {"write_eeprom", 0x11, kAnyLength, ResponseLength(0), &State::write_eeprom},
    {"get_pulse", 0x20, RequestLength(1), ResponseLength(10), &State::get_pulse},
    {"set_pulse", 0x21, RequestLength(11), ResponseLength(0), &State::set_pulse},
    {"get_repeat", 0x22, RequestLength(1), ResponseLength(6), &State::get_repeat},
    {"set_repeat", 0x23, RequestLength(7), ResponseLength(0), &State::set_repeat},
    {"get_trigger_map", 0x24, RequestLength(1), ResponseLength(2), &State::get_trigger_map},
    {"set_trigger_map", 0x25, RequestLength(3), ResponseLength(0), &State::set_trigger_map},
    // The head's text, unpadded.
    {"get_light_head", 0x26, RequestLength(0), kCounted, &State::get_light_head},
    {"get_ip", 0x30, RequestLength(0), ResponseLength(12), &State::get_ip},
    {"set_ip", 0x31, RequestLength(12), ResponseLength(0), &State::set_ip},
    {"get_mac", 0x32, RequestLength(0), ResponseLength(6), &State::get_mac},
    {"calc_led_temp", 0x40, RequestLength(9), ResponseLength(4), &State::calc_led_temp},
    {"calc_max_current", 0x41, RequestLength(5), ResponseLength(4), &State::calc_max_current},
    {"calc_max_width", 0x42, RequestLength(5), ResponseLength(4), &State::calc_max_width},
    {"calc_max_freq", 0x43, RequestLength(9), ResponseLength(2), &State::calc_max_freq},
    {"calc_supply_voltage", 0x44, RequestLength(9), ResponseLength(4), &State::calc_supply_voltage},
};

static_assert(codes_unique(kCommands), "one row per opcode");

}  // namespace

const Command* find_command(uint8_t opcode) { return find_opcode(kCommands, opcode); }

}  // namespace vantorsim::gen1
