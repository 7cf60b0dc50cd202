// The simulated first-generation controller: its frames (the protocol of
// docs/first-generation-protocol.md), its EEPROM image with the
// configuration, channel-default and client-data blocks, two outputs with
// their pulse, pulse train, run mode and trigger maps, one light head and
// the limit model built on its ratings.
//
// The engine calls the Model interface under its own lock.  The test
// controls below may be called from any thread at any time: the model takes
// a lock of its own around every call.  Controls that name an output or an
// input take 1 or 2 and throw std::out_of_range for anything else (a
// mistake in the test).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vantorsim/model.h"

namespace vantorsim {

constexpr size_t kGen1EepromSize = 8192;

// Run modes as special function 113 reports them.
enum class Gen1RunMode : uint8_t { Single = 1, Continuous = 5, Internal = 8, Train = 33 };

struct Gen1HeadRatings {
  float max_current = 10.0f;           // A, never exceeded
  uint32_t full_current_width = 1000;  // us: the longest pulse at max_current
  uint32_t max_width = 100000;         // us, at any current
  float max_duty = 0.2f;               // largest fraction of time a head may be lit
  float forward_voltage = 12.0f;       // V across the LEDs
  float series_resistance = 0.5f;      // ohm of head and cable
  float thermal_resistance = 1.5f;     // degC per W of pulse power
  float ambient = 25.0f;               // degC
};

struct Gen1Options {
  std::string firmware = "58-FW 2.07";
  // At most 16 characters each: they live in the configuration block.
  std::string hardware = "58-PCB-REV-B";
  std::string serial = "K5800042";
  // At most 15 characters; empty: no light head attached.
  std::string head_text = "LH58-W 10A";
  uint32_t head_number = 5802;  // special function 81
  Gen1HeadRatings head;
  uint32_t user_data = 0x21436587;  // special function 112
  // When set, the EEPROM image is loaded from this file at start (a missing
  // or damaged file gives the factory image) and rewritten atomically after
  // every change, so a restarted simulator keeps its EEPROM.
  std::string state_file;
  // An empty serial or hardware text is taken from the fields above.
  UsbIdentity usb = {0x0483, 0x5A3B, "Orvanel", "Orv Vantor 58 Controller", "", ""};
};

struct Gen1Output {
  uint32_t width = 0;     // us
  uint16_t delay = 0;     // us
  float current = 0.0f;   // A
  uint32_t off_time = 0;  // us between the pulses of a train
  uint16_t count = 0;     // pulses of a train
  Gen1RunMode mode = Gen1RunMode::Single;
  uint8_t internal_rate = 0;  // Hz while mode is Internal

  bool operator==(const Gen1Output& other) const;
};

struct Gen1TriggerMap {
  uint8_t mask = 0;  // bit 0 output 1, bit 1 output 2
  uint8_t edge = 0;  // nonzero rising

  bool operator==(const Gen1TriggerMap& other) const {
    return mask == other.mask && edge == other.edge;
  }
};

namespace gen1 {
class State;
}

class Gen1Model : public Model {
 public:
  explicit Gen1Model(const Gen1Options& options);
  ~Gen1Model() override;
  Gen1Model(const Gen1Model&) = delete;
  Gen1Model& operator=(const Gen1Model&) = delete;

  // Model
  size_t tcp_frame_length(const uint8_t* data, size_t available, bool* garbage) const override;
  bool decode(Transport transport, const uint8_t* frame, size_t length, Request* request,
              Answer* answer) const override;
  void handle(const Request& request, Answer* answer) override;
  size_t encode(Transport transport, const Request& request, const Answer& answer,
                uint8_t* frame) const override;
  uint8_t unknown_opcode() const override;
  UsbIdentity usb_identity() const override;

  // ---- Test controls ----------------------------------------------------

  void set_status_word(uint16_t status);
  // At most 15 characters are reported; empty: the light head is detached.
  void set_head_text(const std::string& text);
  void set_head_ratings(const Gen1HeadRatings& ratings);
  void set_user_data(uint32_t word);
  // The voltage opcode 0x07 reports for channel 0 (supply) or 1 (48 V rail).
  void set_volts(uint8_t channel, float volts);

  // Direct EEPROM access, bypassing every check; writes persist like the
  // controller's own.  Ranges past the image throw std::out_of_range.
  std::vector<uint8_t> eeprom_read(uint16_t address, size_t length) const;
  void eeprom_write(uint16_t address, const std::vector<uint8_t>& bytes);

  // What the outputs do now; power-up takes it from the channel block.
  Gen1Output output(int output) const;
  void set_output(int output, const Gen1Output& state);
  Gen1TriggerMap trigger_map(int input) const;
  uint32_t trigger_count(int output) const;

 private:
  std::unique_ptr<gen1::State> state_;
};

std::unique_ptr<Gen1Model> make_gen1_model(const Gen1Options& options = Gen1Options());

}  // namespace vantorsim
