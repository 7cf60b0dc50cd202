// The second-generation controller's commands: one row per opcode with its
// name, its fixed payload lengths (bytes after the opcode, before the check
// byte) and its handler.  TCP has no framing of its own, so these lengths
// frame requests there, and they size every response.
#include "gen2/state.h"

namespace vantorsim::gen2 {

namespace {

// Opcodes named reserved have no function the libraries rely on: they are
// answered with zeros of the right length.
constexpr Command kCommands[] = {
    {"echo", 0, RequestLength(50), ResponseLength(50), &State::echo},
    {"fw_version", 1, RequestLength(0), ResponseLength(20), &State::fw_version},
    {"status", 2, RequestLength(0), ResponseLength(2), &State::status},
    {"run_diags", 3, RequestLength(1), ResponseLength(0), &State::run_diags},
    {"reserved_4", 4, RequestLength(2), ResponseLength(0), &State::accept},
    {"special", 5, RequestLength(6), ResponseLength(4), &State::special},
    {"set_an_out", 32, RequestLength(3), ResponseLength(0), &State::set_an_out},
    {"get_an_out", 33, RequestLength(1), ResponseLength(2), &State::get_an_out},
    {"get_an_in", 36, RequestLength(1), ResponseLength(2), &State::get_an_in},
    {"get_volts", 37, RequestLength(1), ResponseLength(4), &State::get_volts},
    {"set_dig_out", 64, RequestLength(2), ResponseLength(0), &State::set_dig_out},
    {"get_dig_out", 65, RequestLength(1), ResponseLength(1), &State::get_dig_out},
    {"get_dig_in", 66, RequestLength(1), ResponseLength(1), &State::get_dig_in},
    {"write_mem", 80, RequestLength(6), ResponseLength(0), &State::write_mem},
    {"read_mem", 81, RequestLength(4), ResponseLength(2), &State::read_mem},
    {"write_mem_block", 82, RequestLength(118), ResponseLength(0), &State::write_mem_block},
    {"read_mem_block", 83, RequestLength(6), ResponseLength(112), &State::read_mem_block},
    {"write_eemem_block", 84, RequestLength(118), ResponseLength(0), &State::write_eemem_block},
    {"read_eemem_block", 85, RequestLength(6), ResponseLength(112), &State::read_eemem_block},
    {"execute", 86, RequestLength(4), ResponseLength(0), &State::execute},
    {"set_register", 128, RequestLength(9), ResponseLength(0), &State::set_register},
    {"get_register", 129, RequestLength(1), ResponseLength(9), &State::get_register},
    {"set_trigger_map", 130, RequestLength(3), ResponseLength(0), &State::set_trigger_map},
    {"get_trigger_map", 131, RequestLength(1), ResponseLength(3), &State::get_trigger_map},
    {"set_hv_supply", 132, RequestLength(5), ResponseLength(0), &State::set_hv_supply},
    {"get_hv_supply", 133, RequestLength(1), ResponseLength(4), &State::get_hv_supply},
    {"set_word", 134, RequestLength(4), ResponseLength(0), &State::set_word},
    {"get_word", 135, RequestLength(0), ResponseLength(4), &State::get_word},
    {"trigger", 136, RequestLength(1), ResponseLength(0), &State::trigger},
    {"set_pulse_out", 137, RequestLength(1), ResponseLength(0), &State::set_pulse_out},
    {"get_pulse_out", 138, RequestLength(0), ResponseLength(1), &State::get_pulse_out},
    {"set_gate_map", 139, RequestLength(3), ResponseLength(0), &State::set_gate_map},
    {"reserved_144", 144, RequestLength(7), ResponseLength(4), &State::accept},
    {"reserved_145", 145, RequestLength(5), ResponseLength(2), &State::accept},
    {"reserved_146", 146, RequestLength(3), ResponseLength(4), &State::accept},
    {"reserved_147", 147, RequestLength(7), ResponseLength(2), &State::accept},
    {"reserved_148", 148, RequestLength(7), ResponseLength(4), &State::accept},
    {"set_unit_addr", 149, RequestLength(1), ResponseLength(0), &State::set_unit_addr},
    {"get_unit_addr", 150, RequestLength(0), ResponseLength(1), &State::get_unit_addr},
    {"set_dest_addr", 151, RequestLength(1), ResponseLength(0), &State::set_dest_addr},
    {"get_dest_addr", 152, RequestLength(0), ResponseLength(1), &State::get_dest_addr},
    {"get_sysinfo", 153, RequestLength(0), ResponseLength(84), &State::get_sysinfo},
    {"get_error", 154, RequestLength(0), ResponseLength(3), &State::get_error},
    {"set_pulse", 160, RequestLength(11), ResponseLength(0), &State::set_pulse},
    {"get_pulse", 161, RequestLength(1), ResponseLength(11), &State::get_pulse},
    {"calc_led_temp", 162, RequestLength(9), ResponseLength(4), &State::calc_led_temp},
    {"calc_max_width", 163, RequestLength(5), ResponseLength(4), &State::calc_max_width},
    {"calc_max_current", 164, RequestLength(5), ResponseLength(4), &State::calc_max_current},
    {"calc_max_freq", 165, RequestLength(9), ResponseLength(2), &State::calc_max_freq},
    {"calc_supply_voltage", 166, RequestLength(9), ResponseLength(4), &State::calc_supply_voltage},
    {"get_ip", 167, RequestLength(0), ResponseLength(12), &State::get_ip},
    {"get_mac", 168, RequestLength(0), ResponseLength(6), &State::get_mac},
    {"set_ip", 169, RequestLength(12), ResponseLength(0), &State::set_ip},
    {"set_mac", 170, RequestLength(6), ResponseLength(0), &State::set_mac},
    {"set_repeat", 171, RequestLength(7), ResponseLength(0), &State::set_repeat},
    {"get_repeat", 172, RequestLength(1), ResponseLength(6), &State::get_repeat},
    {"set_pulse_config", 173, RequestLength(33), ResponseLength(48), &State::set_pulse_config},
    {"get_pulse_config", 174, RequestLength(1), ResponseLength(48), &State::get_pulse_config},
    {"save_pulse_config", 175, RequestLength(1), ResponseLength(0), &State::save_pulse_config},
    {"restore_default_config", 177, RequestLength(1), ResponseLength(0),
     &State::restore_default_config},
};

// Checked at compile time, so a row added with an opcode already in use stops the build; a lookup
// by opcode could otherwise reach just one of the two handlers. The row's request length must
// cover all that its handler reads, since State::handle compares a request with that length before
// the call. For set_pulse that is channel 1, width 4, delay 2 and current 4, which makes 11. Block
// writes take 118 bytes: a 6-byte header and up to 112 of data, as many as a block read returns on
// TCP.
static_assert(codes_unique(kCommands), "one row per opcode");

}  // namespace

// State::handle turns a null into the bad-message-type status with an empty payload. For a known
// opcode it zeroes the payload and sets the row's response length before the handler runs, so a
// handler that writes less still answers at full length: read_mem writes one byte of its two, and
// the second stays zero. A block read on USB may raise the length above the row's 112, and a
// refusal sets it to 0.
const Command* find_command(uint8_t opcode) { return find_opcode(kCommands, opcode); }

}  // namespace vantorsim::gen2
