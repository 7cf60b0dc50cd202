// The first-generation controller's state and what each command does to it.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/bytes.h"
#include "gen1_eeprom.h"
#include "vantorsim/gen1_model.h"
#include "vantorsim/model.h"

namespace vantorsim {

class Gen1Controller {
 public:
  explicit Gen1Controller(const Gen1Options& options);

  // The Request's payload holds the sequence byte, then the arguments.
  void handle(const Request& request, Answer* answer);

  const Gen1Options& options() const { return options_; }

  // Everything below is guarded by lock(); handle takes it itself.
  std::mutex& lock() { return lock_; }
  gen1::Eeprom& eeprom() { return eeprom_; }
  Gen1Output& output(int n) { return outputs_.at(index(n)); }
  Gen1TriggerMap& trigger_map(int n) { return maps_.at(index(n)); }
  uint32_t& trigger_count(int n) { return triggers_.at(index(n)); }
  uint16_t status_word = 0;
  std::string head_text;
  Gen1HeadRatings head;
  uint32_t user_data = 0;
  std::array<float, 2> rail_volts = {24.0f, 48.0f};

 private:
  static size_t index(int n);
  void power_up();

  using Args = common::ByteReader;
  uint16_t dispatch(uint8_t opcode, Args& args, size_t length, common::ByteWriter& out);
  uint16_t special(uint16_t function, uint32_t value, common::ByteWriter& out);
  uint16_t read_eeprom(Args& args, common::ByteWriter& out);
  uint16_t write_eeprom(Args& args, size_t length);
  uint16_t set_ip(Args& args);
  uint16_t limit(uint8_t opcode, Args& args, common::ByteWriter& out);

  Gen1Options options_;
  std::mutex lock_;
  gen1::Eeprom eeprom_;
  std::array<Gen1Output, 2> outputs_{};
  std::array<Gen1TriggerMap, 2> maps_{};
  std::array<uint32_t, 2> triggers_{};
};

}  // namespace vantorsim
