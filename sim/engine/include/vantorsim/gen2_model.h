// The simulated second-generation controller: its command set at the frame
// level, its EEPROM image, two outputs with active and stored-default pulse
// configurations, light heads with ratings and the limit model built on
// them, an error queue and its network identity.
//
// The engine calls the Model interface under its own lock.  The test
// controls below may be called from any thread at any time: the model takes
// a lock of its own around every call, so a test may steer it while a
// library talks to it.  Test controls that name an output take 1 or 2 and
// throw std::out_of_range for anything else (a mistake in the test).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantorsim/model.h"

namespace vantorsim {

constexpr size_t kGen2EepromSize = 16384;
constexpr size_t kGen2PulseRecordSize = 48;

struct Gen2Options {
  // The firmware text is "6300-000917-004.%03d" with this revision.
  int firmware_revision = 17;
  // At most 16 characters each: they also go into the manufacturing block.
  std::string hardware = "58E-PCB-REV-D";
  std::string serial = "E5800123";
  // When set, the EEPROM image is loaded from this file at start (a missing
  // or damaged file gives the factory image) and rewritten atomically after
  // every change, so a restarted simulator keeps its EEPROM.  A command whose
  // change cannot be written there is refused as an unfinished EEPROM write.
  std::string state_file;
  // An empty serial or hardware text is taken from the fields above.
  UsbIdentity usb = {0x0483, 0x5A3C, "Orvanel", "Orv Vantor 58 Controller", "", ""};
};

// One output's pulse configuration as the controller holds it.
struct Gen2PulseConfig {
  uint32_t width = 0;     // us
  uint32_t delay = 0;     // us
  uint32_t off_time = 0;  // us
  uint32_t reserved = 0;
  uint32_t repeat = 0;
  float current = 0.0f;  // A
  uint8_t mode = 0;
  uint8_t trigger = 0;
  uint8_t edge = 0;
  uint8_t options = 0;
  // Filled by the controller on every read; what a test sets here is ignored
  // (see docs/simulator-gen2.md for its layout).
  std::array<uint8_t, 16> controller_data{};
  float auxiliary = 0.0f;

  bool operator==(const Gen2PulseConfig& other) const;
  bool operator!=(const Gen2PulseConfig& other) const { return !(*this == other); }
};

// What the controller knows about an attached light head; the five limit
// calculations follow from these.
struct Gen2HeadRatings {
  float max_current = 20.0f;          // A, never exceeded
  uint32_t full_current_width = 500;  // us: the longest pulse at max_current
  uint32_t max_width = 1000000;       // us, at any current
  float max_duty = 0.1f;              // duty-cycle limit at low currents
  float max_average_current = 1.0f;   // A: lowers the duty limit at high currents
  float forward_voltage = 6.4f;       // V across the LEDs
  float series_resistance = 0.1f;     // ohm of head and cable
  float droop_voltage = 6.0f;         // V of supply headroom a long pulse at max_current needs
  float droop_time_us = 1000.0f;      // how fast that headroom builds up with width
  float thermal_resistance = 2.0f;    // degC per W of pulse power
  float thermal_time_us = 2000.0f;    // thermal time constant of the junction
  float ambient = 25.0f;              // degC
};

struct Gen2Network {
  uint32_t address = 0xC0A80132;  // 192.168.1.50; first octet in the high byte
  uint32_t mask = 0xFFFFFF00;
  uint32_t gateway = 0xC0A80101;
  std::array<uint8_t, 6> mac = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  uint8_t unit = 1;
  uint8_t destination = 0;

  bool operator==(const Gen2Network& other) const;
};

namespace gen2 {
class State;
}

class Gen2Model : public Model {
 public:
  explicit Gen2Model(const Gen2Options& options);
  ~Gen2Model() override;
  Gen2Model(const Gen2Model&) = delete;
  Gen2Model& operator=(const Gen2Model&) = delete;

  // Model
  size_t tcp_frame_length(const uint8_t* data, size_t available, bool* garbage) const override;
  bool decode(Transport transport, const uint8_t* frame, size_t length, Request* request,
              Answer* answer) const override;
  void handle(const Request& request, Answer* answer) override;
  size_t encode(Transport transport, const Request& request, const Answer& answer,
                uint8_t* frame) const override;
  uint8_t unknown_opcode() const override;
  UsbIdentity usb_identity() const override;

  // The UDP discovery face's answer to "*IDN?;": starts with
  // "Orvanel Vantor 58E" and names serial, firmware and IPv4 address.
  std::string discovery_reply() const override;

  // ---- Test controls ----------------------------------------------------

  void set_firmware_revision(int revision);
  int firmware_revision() const;
  void set_status_word(uint16_t status);

  // The error queue that opcode 154 empties; the controller's own refusals
  // feed it as well.  Oldest first.
  void push_error(uint16_t code);
  std::vector<uint16_t> error_queue() const;

  // Light heads.  An absent head makes reads and writes of its EEPROM
  // blocks, the limit calculations and (when asked for) the pulse
  // configuration commands of its output answer absent_code.
  void set_head_attached(int output, bool attached);
  bool head_attached(int output) const;
  // TKLIGHT_NOT_PRESENT_ERR (65185, the default) or IO1WIRE_NOT_PRESENT_ERR (65434).
  void set_absent_code(uint16_t code);
  void set_absent_head_refuses_pulse_config(bool refuses);
  void set_head_number(int output, uint32_t number);  // special function 81
  void set_head_ratings(int output, const Gen2HeadRatings& ratings);
  Gen2HeadRatings head_ratings(int output) const;

  void set_user_data(uint32_t word);  // special function 112
  // Special function 96; unset (the default) reports the active current of
  // the output while its head is attached, else 0.
  void set_measured_current(int output, std::optional<float> amps);
  // Diagnostics (opcode 3) with this selector answer code, a TKDIAG_* status.
  void fail_diagnostic(uint8_t selector, uint16_t code);
  void clear_diagnostic_failure();

  // Inputs the controller measures (opcodes 36, 37, 66); channels 0 to 15.
  void set_analog_in(uint8_t channel, uint16_t value);
  void set_volts(uint8_t channel, float volts);
  void set_digital_in(uint8_t channel, bool state);

  // Direct EEPROM access, bypassing every check; writes persist like a
  // controller's own.  Addresses past the image throw std::out_of_range.
  std::vector<uint8_t> eeprom_read(uint16_t address, size_t length) const;
  void eeprom_write(uint16_t address, const std::vector<uint8_t>& bytes);

  // The stored default lives in the EEPROM's default channel block, so it
  // survives a restart with a state file; the active one does not.
  Gen2PulseConfig active_pulse_config(int output) const;
  void set_active_pulse_config(int output, const Gen2PulseConfig& config);
  Gen2PulseConfig default_pulse_config(int output) const;
  void set_default_pulse_config(int output, const Gen2PulseConfig& config);
  float hv_supply(int output) const;

  uint32_t trigger_count(int output) const;

  // Kept in the EEPROM's extended settings block.
  Gen2Network network() const;
  void set_network(const Gen2Network& network);

 private:
  std::unique_ptr<gen2::State> state_;
};

std::unique_ptr<Gen2Model> make_gen2_model(const Gen2Options& options = Gen2Options());

}  // namespace vantorsim
