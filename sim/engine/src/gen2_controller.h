// The state of one simulated second-generation controller and the handlers
// of its commands.  Handlers are grouped by concern in the gen2_*.cpp files;
// each reads its request payload and writes its response payload through
// byte cursors and returns 0 or the controller status that refuses it.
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
#include "gen2_eeprom.h"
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

}  // namespace vantorsim::gen2

namespace vantorsim {

class Gen2Controller {
 public:
  explicit Gen2Controller(const Gen2Options& options);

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
  std::array<uint16_t, gen2::kIoChannels> analog_in{};
  std::array<float, gen2::kIoChannels> measured_volts{};
  std::array<uint8_t, gen2::kIoChannels> digital_in{};

  void push_error(uint16_t code);
  const std::deque<uint16_t>& errors() const { return errors_; }
  gen2::OutputState& output(int n) { return outputs_[static_cast<size_t>(n - 1)]; }
  const gen2::OutputState& output(int n) const { return outputs_[static_cast<size_t>(n - 1)]; }
  gen2::Eeprom& eeprom() { return eeprom_; }
  const gen2::Eeprom& eeprom() const { return eeprom_; }

  // The active configuration as a reader sees it, controller data included.
  Gen2PulseConfig read_active(int n) const;
  void set_active(int n, const Gen2PulseConfig& config);
  Gen2PulseConfig read_default(int n) const;
  // False when the change could not be made lasting (see Eeprom::persist).
  bool set_default(int n, const Gen2PulseConfig& config);

  Gen2Network network() const;
  bool set_network(const Gen2Network& network);

 private:
  using Handler = uint16_t (Gen2Controller::*)(gen2::Exchange&);
  static Handler find_handler(uint8_t opcode);

  // gen2_identity.cpp
  uint16_t echo(gen2::Exchange& x);
  uint16_t fw_version(gen2::Exchange& x);
  uint16_t status(gen2::Exchange& x);
  uint16_t run_diags(gen2::Exchange& x);
  uint16_t special(gen2::Exchange& x);
  uint16_t get_sysinfo(gen2::Exchange& x);
  uint16_t get_error(gen2::Exchange& x);
  uint16_t execute(gen2::Exchange& x);
  uint16_t accept(gen2::Exchange& x);
  uint16_t set_an_out(gen2::Exchange& x);
  uint16_t get_an_out(gen2::Exchange& x);
  uint16_t get_an_in(gen2::Exchange& x);
  uint16_t get_volts(gen2::Exchange& x);
  uint16_t set_dig_out(gen2::Exchange& x);
  uint16_t get_dig_out(gen2::Exchange& x);
  uint16_t get_dig_in(gen2::Exchange& x);
  uint16_t set_register(gen2::Exchange& x);
  uint16_t get_register(gen2::Exchange& x);
  uint16_t set_word(gen2::Exchange& x);
  uint16_t get_word(gen2::Exchange& x);

  // gen2_memory.cpp
  uint16_t write_mem(gen2::Exchange& x);
  uint16_t read_mem(gen2::Exchange& x);
  uint16_t write_mem_block(gen2::Exchange& x);
  uint16_t read_mem_block(gen2::Exchange& x);
  uint16_t write_eemem_block(gen2::Exchange& x);
  uint16_t read_eemem_block(gen2::Exchange& x);
  uint16_t check_eeprom_range(uint16_t address, size_t length, size_t capacity) const;

  // gen2_pulse.cpp
  uint16_t set_pulse_config(gen2::Exchange& x);
  uint16_t get_pulse_config(gen2::Exchange& x);
  uint16_t save_pulse_config(gen2::Exchange& x);
  uint16_t restore_default_config(gen2::Exchange& x);
  uint16_t set_pulse(gen2::Exchange& x);
  uint16_t get_pulse(gen2::Exchange& x);
  uint16_t set_repeat(gen2::Exchange& x);
  uint16_t get_repeat(gen2::Exchange& x);
  uint16_t set_trigger_map(gen2::Exchange& x);
  uint16_t get_trigger_map(gen2::Exchange& x);
  uint16_t set_gate_map(gen2::Exchange& x);
  uint16_t set_pulse_out(gen2::Exchange& x);
  uint16_t get_pulse_out(gen2::Exchange& x);
  uint16_t set_hv_supply(gen2::Exchange& x);
  uint16_t get_hv_supply(gen2::Exchange& x);
  uint16_t trigger(gen2::Exchange& x);
  uint16_t pulse_output(uint8_t channel, bool configuration) const;
  uint16_t check_pulse(const gen2::OutputState& out, uint32_t width, float current) const;
  void apply_active(int n, const Gen2PulseConfig& config);
  void controller_data(int n, uint8_t* data) const;
  float hv_limit() const;

  // gen2_limits_commands.cpp
  uint16_t calc_led_temp(gen2::Exchange& x);
  uint16_t calc_max_width(gen2::Exchange& x);
  uint16_t calc_max_current(gen2::Exchange& x);
  uint16_t calc_max_freq(gen2::Exchange& x);
  uint16_t calc_supply_voltage(gen2::Exchange& x);
  uint16_t head_for(uint8_t channel, const gen2::OutputState** out) const;

  // gen2_network.cpp
  uint16_t get_ip(gen2::Exchange& x);
  uint16_t set_ip(gen2::Exchange& x);
  uint16_t get_mac(gen2::Exchange& x);
  uint16_t set_mac(gen2::Exchange& x);
  uint16_t get_unit_addr(gen2::Exchange& x);
  uint16_t set_unit_addr(gen2::Exchange& x);
  uint16_t get_dest_addr(gen2::Exchange& x);
  uint16_t set_dest_addr(gen2::Exchange& x);

  mutable std::mutex mutex_;
  std::string hardware_;
  std::string serial_;
  UsbIdentity usb_;
  std::deque<uint16_t> errors_;
  std::array<uint8_t, kUsbReportSize> last_echo_{};
  uint32_t last_execute_ = 0;
  gen2::Eeprom eeprom_;
  std::map<uint32_t, uint8_t> memory_;
  std::array<gen2::OutputState, 2> outputs_;
  std::array<uint16_t, gen2::kIoChannels> analog_out_{};
  std::array<uint8_t, gen2::kIoChannels> digital_out_{};
  // Per index: the map bytes as last sent (outputs' bits come from the
  // pulse configurations instead, see get_trigger_map).
  std::array<std::array<uint8_t, 2>, 256> trigger_maps_{};
  std::array<std::array<uint8_t, 2>, 256> gate_maps_{};
  std::array<uint8_t, 256> pulse_out_{};
  // Opcodes no library sends keep what they were given and read it back.
  std::array<std::array<uint8_t, 8>, 256> registers_{};
  uint32_t word_ = 0;
};

}  // namespace vantorsim
