// The controller's 8 KiB EEPROM: where its blocks sit, the image it leaves
// the factory with, and the optional state file that keeps it across runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "vantorsim/gen1_model.h"

namespace vantorsim::gen1 {

constexpr uint16_t kConfigBlock = 0;  // 127 bytes, format 2
constexpr size_t kConfigLength = 127;
constexpr size_t kCfgSerial = 6;  // 16-byte texts, NUL-padded
constexpr size_t kCfgHardware = 38;
constexpr size_t kIdTextLength = 16;
constexpr size_t kCfgMac = 61;
constexpr size_t kCfgFactoryAddress = 67;  // little-endian: the factory's habit
constexpr size_t kCfgOptions = 71;         // bit 0: outputs limited to 48 V
constexpr size_t kCfgAddress = 72;         // address, mask, gateway: big-endian
constexpr size_t kCfgMask = 76;
constexpr size_t kCfgGateway = 80;

constexpr uint16_t kChannelBlock = 512;  // 256 bytes, format 4
constexpr size_t kChannelLength = 256;
constexpr size_t kChDifferential = 22;  // bit 0 input 1, bit 1 input 2
constexpr size_t kChEntry = 96;         // output n at 96 + 40 (n - 1)
constexpr size_t kChEntryStride = 40;
// Within an entry.
constexpr size_t kEntrySource = 0;
constexpr size_t kEntryEdge = 1;
constexpr size_t kEntryMode = 2;
constexpr size_t kEntrySlew = 3;
constexpr size_t kEntryDelay = 6;
constexpr size_t kEntryCurrent = 8;
constexpr size_t kEntryWidth = 12;
constexpr size_t kEntryOffTime = 16;
constexpr size_t kEntryCount = 20;

constexpr uint16_t kStoredDataBlock = 4480;  // 128 bytes, format 6, written by clients

class Eeprom {
 public:
  explicit Eeprom(const Gen1Options& options);

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }

  // Recomputes a stored block's CRC after the model changed it.
  void seal(uint16_t address, size_t length);

  // Writes the image to the state file (if any) through a temporary file and
  // a rename, so a crash mid-write leaves the old image intact.  False when
  // the file could not be written; the image in memory is kept either way.
  bool persist() const;

 private:
  void build_factory_image(const Gen1Options& options);
  bool load();

  std::array<uint8_t, kGen1EepromSize> bytes_{};
  std::string state_file_;
};

// An output's entry in the channel block, as the state it gives at power-up.
Gen1Output read_channel_entry(const Eeprom& eeprom, int output);
uint8_t entry_source(const Eeprom& eeprom, int output);
uint8_t entry_edge(const Eeprom& eeprom, int output);

}  // namespace vantorsim::gen1
