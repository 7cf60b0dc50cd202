// The state of one simulated second-generation controller and the handlers
// of its commands.  Handlers are grouped by concern in this folder's files
// and reached through the opcode table (opcodes.cpp); each reads its request
// payload and writes its response payload through byte cursors and returns
// 0 or the controller status that refuses it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "common/bytes.h"
#include "gen2/eeprom.h"
#include "opcode_table.h"
#include "vantorsim/gen2_model.h"

namespace vantorsim::gen2 {

constexpr size_t kIoChannels = 16;
constexpr size_t kErrorQueueCapacity = 32;

// One command in flight: the request's payload and the answer being built.
struct Exchange {
  const Request& request;
  Answer& answer;
  common::ByteReader in;
  common::ByteWriter out;

  Exchange(const Request& req, Answer& ans)
      : request(req),
        answer(ans),
        in(req.payload, req.payload_length),
        out(ans.payload, sizeof ans.payload) {}
  bool usb() const { return request.transport == Transport::Usb; }
};

struct OutputState {
  Gen2PulseConfig active;
  bool head_attached = true;
  uint32_t head_number = 0;
  Gen2HeadRatings ratings;
  std::optional<float> measured_current;
  float hv_supply = 0.0f;
  uint32_t triggers = 0;
};

class State {
 public:
  explicit State(const Gen2Options& options);

  // Everything below runs under the controller's lock, taken by Gen2Model.
  std::mutex& mutex() { return mutex_; }

  void handle(const Request& request, Answer* answer);

  std::string firmware_text() const;
  std::string discovery_reply() const;
  UsbIdentity usb_identity() const;

  // Test controls; `output` is 1 or 2 (checked by the caller).
  int firmware_revision = 17;
  uint16_t status_word = 0;
  uint16_t absent_code = 0;
  bool absent_head_refuses_pulse_config = false;
  uint32_t user_data = 0;
  std::optional<uint8_t> failing_diagnostic;
  uint16_t diagnostic_code = 0;
  std::array<uint16_t, kIoChannels> analog_in{};
  std::array<float, kIoChannels> measured_volts{};
  std::array<uint8_t, kIoChannels> digital_in{};

  void push_error(uint16_t code);
  const std::deque<uint16_t>& errors() const { return errors_; }
  OutputState& output(int n) { return outputs_[static_cast<size_t>(n - 1)]; }
  const OutputState& output(int n) const { return outputs_[static_cast<size_t>(n - 1)]; }
  Eeprom& eeprom() { return eeprom_; }
  const Eeprom& eeprom() const { return eeprom_; }

  // The active configuration as a reader sees it, controller data included.
  Gen2PulseConfig read_active(int n) const;
  void set_active(int n, const Gen2PulseConfig& config);
  Gen2PulseConfig read_default(int n) const;
  // False when the change could not be made lasting (see Eeprom::persist).
  bool set_default(int n, const Gen2PulseConfig& config);

  Gen2Network network() const;
  bool set_network(const Gen2Network& network);

  // ---- Command handlers, the last column of the opcode table ------------

  // identity.cpp
  uint16_t echo(Exchange& x);
  uint16_t fw_version(Exchange& x);
  uint16_t status(Exchange& x);
  uint16_t run_diags(Exchange& x);
  uint16_t special(Exchange& x);
  uint16_t get_sysinfo(Exchange& x);
  uint16_t get_error(Exchange& x);
  uint16_t execute(Exchange& x);
  uint16_t accept(Exchange& x);
  uint16_t set_an_out(Exchange& x);
  uint16_t get_an_out(Exchange& x);
  uint16_t get_an_in(Exchange& x);
  uint16_t get_volts(Exchange& x);
  uint16_t set_dig_out(Exchange& x);
  uint16_t get_dig_out(Exchange& x);
  uint16_t get_dig_in(Exchange& x);
  uint16_t set_register(Exchange& x);
  uint16_t get_register(Exchange& x);
  uint16_t set_word(Exchange& x);
  uint16_t get_word(Exchange& x);

  // memory.cpp
  uint16_t write_mem(Exchange& x);
  uint16_t read_mem(Exchange& x);
  uint16_t write_mem_block(Exchange& x);
  uint16_t read_mem_block(Exchange& x);
  uint16_t write_eemem_block(Exchange& x);
  uint16_t read_eemem_block(Exchange& x);

  // pulse.cpp
  uint16_t set_pulse_config(Exchange& x);
  uint16_t get_pulse_config(Exchange& x);
  uint16_t save_pulse_config(Exchange& x);
  uint16_t restore_default_config(Exchange& x);
  uint16_t set_pulse(Exchange& x);
  uint16_t get_pulse(Exchange& x);
  uint16_t set_repeat(Exchange& x);
  uint16_t get_repeat(Exchange& x);
  uint16_t set_trigger_map(Exchange& x);
  uint16_t get_trigger_map(Exchange& x);
  uint16_t set_gate_map(Exchange& x);
  uint16_t set_pulse_out(Exchange& x);
  uint16_t get_pulse_out(Exchange& x);
  uint16_t set_hv_supply(Exchange& x);
  uint16_t get_hv_supply(Exchange& x);
  uint16_t trigger(Exchange& x);

  // limit_commands.cpp
  uint16_t calc_led_temp(Exchange& x);
  uint16_t calc_max_width(Exchange& x);
  uint16_t calc_max_current(Exchange& x);
  uint16_t calc_max_freq(Exchange& x);
  uint16_t calc_supply_voltage(Exchange& x);

  // network_settings.cpp
  uint16_t get_ip(Exchange& x);
  uint16_t set_ip(Exchange& x);
  uint16_t get_mac(Exchange& x);
  uint16_t set_mac(Exchange& x);
  uint16_t get_unit_addr(Exchange& x);
  uint16_t set_unit_addr(Exchange& x);
  uint16_t get_dest_addr(Exchange& x);
  uint16_t set_dest_addr(Exchange& x);

 private:
  uint16_t check_eeprom_range(uint16_t address, size_t length, size_t capacity) const;
  uint16_t pulse_output(uint8_t channel, bool configuration) const;
  uint16_t check_pulse(const OutputState& out, uint32_t width, float current) const;
  void apply_active(int n, const Gen2PulseConfig& config);
  void controller_data(int n, uint8_t* data) const;
  float hv_limit() const;
  uint16_t head_for(uint8_t channel, const OutputState** out) const;

  mutable std::mutex mutex_;
  std::string hardware_;
  std::string serial_;
  UsbIdentity usb_;
  std::deque<uint16_t> errors_;
  std::array<uint8_t, kUsbReportSize> last_echo_{};
  uint32_t last_execute_ = 0;
  Eeprom eeprom_;
  std::map<uint32_t, uint8_t> memory_;
  std::array<OutputState, 2> outputs_;
  std::array<uint16_t, kIoChannels> analog_out_{};
  std::array<uint8_t, kIoChannels> digital_out_{};
  // Per index: the map bytes as last sent (outputs' bits come from the
  // pulse configurations instead, see get_trigger_map).
  std::array<std::array<uint8_t, 2>, 256> trigger_maps_{};
  std::array<std::array<uint8_t, 2>, 256> gate_maps_{};
  std::array<uint8_t, 256> pulse_out_{};
  // Opcodes no library sends keep what they were given and read it back.
  std::array<std::array<uint8_t, 8>, 256> registers_{};
  uint32_t word_ = 0;
};

// The opcode table (opcodes.cpp).
using Command = OpcodeRow<uint16_t (State::*)(Exchange&)>;

// Null for an opcode the controller does not know.
const Command* find_command(uint8_t opcode);

}  // namespace vantorsim::gen2
