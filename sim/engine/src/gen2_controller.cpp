/*
 * Builds one simulated controller and carries each request from its opcode to a finished answer.
 * handle looks up the command's lengths, prepares the answer, checks the payload and runs the
 * handler that find_handler picks. A handler returns OK or a status, and handle turns a status
 * into an error answer without payload and queues it through push_error. Nothing here takes the
 * mutex, so the caller must hold it across the call.
 */
#include "gen2_controller.h"

#include <cstdio>
#include <cstring>

#include "gen2_frames.h"
#include "gen2_status.h"

namespace vantorsim {

using gen2::Exchange;

Gen2Controller::Gen2Controller(const Gen2Options& options)
    : firmware_revision(options.firmware_revision),
      absent_code(gen2::TKLIGHT_NOT_PRESENT_ERR),
      hardware_(options.hardware),
      serial_(options.serial),
      usb_(options.usb),
      eeprom_(options) {
  // A USB identity given without its own serial or hardware text takes the controller's, so both
  // descriptions of the unit agree.
  if (usb_.serial.empty()) usb_.serial = serial_;
  if (usb_.hardware.empty()) usb_.hardware = hardware_;
  for (int n = 1; n <= 2; ++n) {
    // Outputs count from 1, so the two heads get the numbers 1201 and 1202.
    output(n).head_number = 1200 + static_cast<uint32_t>(n);
    // Power-up: every output starts from its stored default.
    apply_active(n, read_default(n));
  }
}

// Never returns null: an opcode without a row gets accept. handle has already turned away opcodes
// missing from the length table, so a new command needs a row there as well as here.
Gen2Controller::Handler Gen2Controller::find_handler(uint8_t opcode) {
  struct Row {
    uint8_t opcode;
    Handler handler;
  };
  static const Row kHandlers[] = {
      {0, &Gen2Controller::echo},
      {1, &Gen2Controller::fw_version},
      {2, &Gen2Controller::status},
      {3, &Gen2Controller::run_diags},
      {4, &Gen2Controller::accept},
      {5, &Gen2Controller::special},
      {32, &Gen2Controller::set_an_out},
      {33, &Gen2Controller::get_an_out},
      {36, &Gen2Controller::get_an_in},
      {37, &Gen2Controller::get_volts},
      {64, &Gen2Controller::set_dig_out},
      {65, &Gen2Controller::get_dig_out},
      {66, &Gen2Controller::get_dig_in},
      {80, &Gen2Controller::write_mem},
      {81, &Gen2Controller::read_mem},
      {82, &Gen2Controller::write_mem_block},
      {83, &Gen2Controller::read_mem_block},
      {84, &Gen2Controller::write_eemem_block},
      {85, &Gen2Controller::read_eemem_block},
      {86, &Gen2Controller::execute},
      {128, &Gen2Controller::set_register},
      {129, &Gen2Controller::get_register},
      {130, &Gen2Controller::set_trigger_map},
      {131, &Gen2Controller::get_trigger_map},
      {132, &Gen2Controller::set_hv_supply},
      {133, &Gen2Controller::get_hv_supply},
      {134, &Gen2Controller::set_word},
      {135, &Gen2Controller::get_word},
      {136, &Gen2Controller::trigger},
      {137, &Gen2Controller::set_pulse_out},
      {138, &Gen2Controller::get_pulse_out},
      {139, &Gen2Controller::set_gate_map},
      {149, &Gen2Controller::set_unit_addr},
      {150, &Gen2Controller::get_unit_addr},
      {151, &Gen2Controller::set_dest_addr},
      {152, &Gen2Controller::get_dest_addr},
      {153, &Gen2Controller::get_sysinfo},
      {154, &Gen2Controller::get_error},
      {160, &Gen2Controller::set_pulse},
      {161, &Gen2Controller::get_pulse},
      {162, &Gen2Controller::calc_led_temp},
      {163, &Gen2Controller::calc_max_width},
      {164, &Gen2Controller::calc_max_current},
      {165, &Gen2Controller::calc_max_freq},
      {166, &Gen2Controller::calc_supply_voltage},
      {167, &Gen2Controller::get_ip},
      {168, &Gen2Controller::get_mac},
      {169, &Gen2Controller::set_ip},
      {170, &Gen2Controller::set_mac},
      {171, &Gen2Controller::set_repeat},
      {172, &Gen2Controller::get_repeat},
      {173, &Gen2Controller::set_pulse_config},
      {174, &Gen2Controller::get_pulse_config},
      {175, &Gen2Controller::save_pulse_config},
      {177, &Gen2Controller::restore_default_config},
  };
  for (const Row& row : kHandlers) {
    if (row.opcode == opcode) return row.handler;
  }
  // Opcodes 144 to 148 have no function the libraries rely on: answered
  // with zeros of the right length.
  return &Gen2Controller::accept;
}

void Gen2Controller::handle(const Request& request, Answer* answer) {
  answer->opcode = request.opcode;
  answer->error = 0;
  answer->silent = false;
  const gen2::CommandLength* command = gen2::find_command(request.opcode);
  if (command == nullptr) {
    answer->error = gen2::TKCMDPR_BAD_MSG_TYPE_ERR;
    answer->payload_length = 0;
    push_error(answer->error);
    return;
  }
  // Handlers may write less than the full response, or nothing; the rest then goes out as zeros
  // instead of bytes left from an earlier answer.
  std::memset(answer->payload, 0, sizeof answer->payload);
  // Set before the handler runs because the block reads take it as their capacity on TCP and may
  // raise it for a longer USB answer.
  answer->payload_length = command->response;
  // Decoding guarantees the payload; a caller that built a request by hand
  // must not make a handler read past it.
  if (request.payload_length < command->request ||
      (request.payload == nullptr && request.payload_length > 0)) {
    // Opcode 162, for example, needs 9 payload bytes, so 8 are refused here before any cursor is
    // built.
    answer->error = gen2::TKCMDSET_INVALID_LENGTH_ERR;
    answer->payload_length = 0;
    push_error(answer->error);
    return;
  }
  Exchange exchange(request, *answer);
  uint16_t refused = (this->*find_handler(request.opcode))(exchange);
  if (refused != gen2::OK) {
    // Whatever the handler had already written stays in the buffer, but with a length of zero it
    // is not part of the answer.
    answer->error = refused;
    answer->payload_length = 0;
    push_error(refused);
  }
}

// With 32 codes queued, the 33rd overwrites the newest one with the discard marker and is itself
// lost; later codes only rewrite that marker, so the queue never outgrows its capacity.
void Gen2Controller::push_error(uint16_t code) {
  if (errors_.size() < gen2::kErrorQueueCapacity) {
    errors_.push_back(code);
  } else {
    // A full queue keeps its oldest entries and marks the loss in the last.
    errors_.back() = gen2::TKERR_ECODE_DISCARDED_ERR;
  }
}

std::string Gen2Controller::firmware_text() const {
  // The fixed part takes 16 characters and an int at most 11, so 32 bytes always suffice; revision
  // 17 prints as 017.
  char text[32];
  std::snprintf(text, sizeof text, "6300-000917-004.%03d", firmware_revision);
  return text;
}

UsbIdentity Gen2Controller::usb_identity() const { return usb_; }

}  // namespace vantorsim
