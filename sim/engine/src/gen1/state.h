// The first-generation controller's state and the handlers of its commands,
// reached through the opcode table (opcodes.cpp).  Each handler reads its
// arguments and writes its results through byte cursors and returns 0 or
// the controller status that refuses the request.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/bytes.h"
#include "gen1/eeprom.h"
#include "opcode_table.h"
#include "vantorsim/gen1_model.h"
#include "vantorsim/model.h"

namespace vantorsim::gen1 {

// Outputs and trigger inputs are numbered 1 and 2.
inline bool is_output(unsigned n) { return n == 1 || n == 2; }

// One command in flight: its arguments (after the sequence byte) and the
// results being built.
struct Exchange {
  common::ByteReader args;
  size_t length;
  common::ByteWriter out;
};

class State {
 public:
  explicit State(const Gen1Options& options);

  // The Request's payload holds the sequence byte, then the arguments.
  void handle(const Request& request, Answer* answer);

  const Gen1Options& options() const { return options_; }

  // Everything below is guarded by lock(); handle takes it itself.
  std::mutex& lock() { return lock_; }
  Eeprom& eeprom() { return eeprom_; }
  Gen1Output& output(int n) { return outputs_.at(index(n)); }
  Gen1TriggerMap& trigger_map(int n) { return maps_.at(index(n)); }
  uint32_t& trigger_count(int n) { return triggers_.at(index(n)); }
  uint16_t status_word = 0;
  std::string head_text;
  Gen1HeadRatings head;
  uint32_t user_data = 0;
  std::array<float, 2> rail_volts = {24.0f, 48.0f};

  // ---- Command handlers, the last column of the opcode table ------------

  // state.cpp
  uint16_t status(Exchange& x);
  uint16_t firmware_version(Exchange& x);
  uint16_t hardware_version(Exchange& x);
  uint16_t serial_number(Exchange& x);
  uint16_t run_diagnostics(Exchange& x);
  uint16_t special(Exchange& x);
  uint16_t get_volts(Exchange& x);
  uint16_t trigger(Exchange& x);
  uint16_t read_eeprom(Exchange& x);
  uint16_t write_eeprom(Exchange& x);
  uint16_t get_pulse(Exchange& x);
  uint16_t set_pulse(Exchange& x);
  uint16_t get_repeat(Exchange& x);
  uint16_t set_repeat(Exchange& x);
  uint16_t get_trigger_map(Exchange& x);
  uint16_t set_trigger_map(Exchange& x);
  uint16_t get_light_head(Exchange& x);
  uint16_t get_ip(Exchange& x);
  uint16_t set_ip(Exchange& x);
  uint16_t get_mac(Exchange& x);
  // limit_commands.cpp
  uint16_t calc_led_temp(Exchange& x);
  uint16_t calc_max_current(Exchange& x);
  uint16_t calc_max_width(Exchange& x);
  uint16_t calc_max_freq(Exchange& x);
  uint16_t calc_supply_voltage(Exchange& x);

 private:
  static size_t index(int n);
  void power_up();
  uint16_t special_function(uint16_t function, uint32_t value, common::ByteWriter& out);
  // The output named by the first argument, with its head attached.
  uint16_t limit_output(Exchange& x);
  // The LED temperature and the supply voltage take the same arguments.
  using PulseFigure = bool (*)(const Gen1HeadRatings&, uint32_t, float, float*);
  uint16_t pulse_figure(Exchange& x, PulseFigure figure);
  const uint8_t* config() const { return eeprom_.data() + kConfigBlock; }

  Gen1Options options_;
  std::mutex lock_;
  Eeprom eeprom_;
  std::array<Gen1Output, 2> outputs_{};
  std::array<Gen1TriggerMap, 2> maps_{};
  std::array<uint32_t, 2> triggers_{};
};

// The opcode table (opcodes.cpp).
using Command = OpcodeRow<uint16_t (State::*)(Exchange&)>;

// Null for an opcode the controller does not know.
const Command* find_command(uint8_t opcode);

}  // namespace vantorsim::gen1
