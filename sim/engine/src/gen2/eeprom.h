// The controller's 16 KiB EEPROM: where its blocks sit, the image it leaves
// the factory with, and the optional state file that keeps it across runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/bytes.h"
#include "vantorsim/gen2_model.h"

namespace vantorsim::gen2 {

// Block addresses and the fields the model itself reads or writes.
constexpr uint16_t kManufacturingBlock = 0;  // 128 bytes, format 2
constexpr size_t kMfgSerial = 6;             // 16-byte text
constexpr size_t kMfgHardware = 38;          // 16-byte text
constexpr size_t kMfgMac = 61;
constexpr size_t kMfgAddress = 67;  // little-endian, unlike everything else
constexpr size_t kMfgLimit48V = 71;

constexpr uint16_t kExtendedBlock = 128;  // 64 bytes
constexpr size_t kExtendedLength = 64;
constexpr size_t kExtAddress = 4;  // address, mask, gateway: big-endian 32-bit
constexpr size_t kExtMask = 8;
constexpr size_t kExtGateway = 12;
constexpr size_t kExtMac = 16;
constexpr size_t kExtUnit = 22;
constexpr size_t kExtDestination = 23;
constexpr size_t kExtSlew = 24;  // two slew codes, then two differential flags

constexpr uint16_t kDefaultChannelBlock = 4096;  // 128 bytes
constexpr size_t kChannelEntry = 6;              // output n's entry at 6 + 61 (n - 1)
constexpr size_t kChannelEntryStride = 61;

constexpr uint16_t kStoredDataBlock = 4480;  // 128 bytes, format 6

constexpr size_t kBlockLength = 128;
constexpr size_t kLightHeadTypes = 4;
// Type 0 and 1 belong to output 1, type 2 and 3 to output 2.
constexpr uint16_t kLightHeadBlocks[kLightHeadTypes] = {8192, 4864, 8336, 4992};
inline int light_head_output(size_t type) { return type < 2 ? 1 : 2; }

class Eeprom {
 public:
  explicit Eeprom(const Gen2Options& options);

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }

  // Recomputes a stored block's CRC after the model changed it.
  void seal(uint16_t address, size_t length);

  // Writes the image to the state file (if any) through a temporary file and
  // a rename, so a crash mid-write leaves the old image intact.  False when
  // the file could not be written; the image in memory is kept either way.
  bool persist() const;

 private:
  void build_factory_image(const Gen2Options& options);
  bool load();

  std::array<uint8_t, kGen2EepromSize> bytes_{};
  std::string state_file_;
};

// A pulse configuration's fields from width to option bits, big-endian, as
// both the wire form and the default channel entry hold them.
void read_pulse_fields(common::ByteReader& in, Gen2PulseConfig* config);
void write_pulse_fields(common::ByteWriter& out, const Gen2PulseConfig& config);

// The extended settings block's network identity fields <-> a Gen2Network;
// the slew codes and flags beside them are left alone.
Gen2Network read_network_fields(const uint8_t* ext);
void write_network_fields(uint8_t* ext, const Gen2Network& network);

// The default channel block's entry of an output <-> a pulse configuration.
Gen2PulseConfig read_default_entry(const Eeprom& eeprom, int output);
void write_default_entry(Eeprom& eeprom, int output, const Gen2PulseConfig& config);

}  // namespace vantorsim::gen2
