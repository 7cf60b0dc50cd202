/*
 * Holds the first-generation controller's EEPROM as a byte array, taken from the state file or,
 * failing that, built with factory defaults. Settings live at fixed offsets inside blocks, and a
 * block is sealed once its fields are written. The free functions at the end decode an output's
 * entry back into its power-up state. Changes to the bytes reach the disk only through persist.
 */
#include "gen1/eeprom.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "common/stored_block.h"
#include "state_file.h"

namespace vantorsim::gen1 {
namespace {

constexpr uint8_t kErased = 0xFF;

// Pads a short text with NULs; one of 16 bytes or more fills the field and leaves no terminator.
void put_text(uint8_t* field, const std::string& text) {
  std::memset(field, 0, kIdTextLength);
  std::memcpy(field, text.data(), std::min(text.size(), kIdTextLength));
}

// Outputs count from 1: output 1 sits at 512 + 96 = 608, output 2 at 648.
size_t entry_offset(int output) {
  return kChannelBlock + kChEntry + kChEntryStride * static_cast<size_t>(output - 1);
}

Gen1RunMode mode_from_code(uint8_t code) {
  switch (code) {
    case 5: return Gen1RunMode::Continuous;
    case 8: return Gen1RunMode::Internal;
    case 33: return Gen1RunMode::Train;
    // Any other code, including an erased 0xFF, reads as Single.
    default: return Gen1RunMode::Single;
  }
}

}  // namespace

Eeprom::Eeprom(const Gen1Options& options) : state_file_(options.state_file) {
  // When the state file loads, its contents win and the serial and hardware texts in options are
  // not used.
  if (!load()) build_factory_image(options);
}

void Eeprom::build_factory_image(const Gen1Options& options) {
  // Clears whatever a failed load may have left; bytes outside the two blocks below stay erased.
  bytes_.fill(kErased);

  uint8_t* config = bytes_.data() + kConfigBlock;
  std::memset(config, 0, kConfigLength);
  common::store_be16(config + 2, 2);
  put_text(config + kCfgSerial, options.serial);
  put_text(config + kCfgHardware, options.hardware);
  const uint8_t mac[6] = {0x00, 0x1B, 0x2C, 0x58, 0x00, 0x42};
  std::memcpy(config + kCfgMac, mac, sizeof mac);
  const uint32_t factory_address = 0xC0A8013A;  // 192.168.1.58
  // Lowest byte first, giving 3A 01 A8 C0, whereas the working address below is stored as C0 A8 01
  // 3A.
  for (int i = 0; i < 4; ++i)
    config[kCfgFactoryAddress + i] = static_cast<uint8_t>(factory_address >> (8 * i));
  common::store_be32(config + kCfgAddress, factory_address);
  common::store_be32(config + kCfgMask, 0xFFFFFF00);
  common::store_be32(config + kCfgGateway, 0xC0A80101);
  // Sealing comes last, as a later write to the block would leave its CRC stale.
  seal(kConfigBlock, kConfigLength);

  uint8_t* channels = bytes_.data() + kChannelBlock;
  // The zeros also supply fields the loop does not set, such as each output's delay.
  std::memset(channels, 0, kChannelLength);
  common::store_be16(channels + 2, 4);
  for (int output = 1; output <= 2; ++output) {
    uint8_t* entry = bytes_.data() + entry_offset(output);
    entry[kEntrySource] = static_cast<uint8_t>(output);
    entry[kEntryEdge] = 1;
    entry[kEntryMode] = static_cast<uint8_t>(Gen1RunMode::Single);
    entry[kEntrySlew] = 3;
    // The current is kept as the float's bit pattern, so 1.0 becomes 3F 80 00 00.
    common::store_be32(entry + kEntryCurrent, common::float_bits(1.0f));
    common::store_be32(entry + kEntryWidth, 100);
    common::store_be32(entry + kEntryOffTime, 1000);
    common::store_be16(entry + kEntryCount, 1);
  }
  seal(kChannelBlock, kChannelLength);
}

void Eeprom::seal(uint16_t address, size_t length) {
  common::stored_block_seal(bytes_.data() + address, length);
}

bool Eeprom::load() {
  // Without a state file this reports false, which sends the constructor to the factory image.
  return !state_file_.empty() && load_state_file(state_file_, bytes_.data(), bytes_.size());
}

bool Eeprom::persist() const {
  // Having no state file counts as success, since there is nothing to write.
  return state_file_.empty() || save_state_file(state_file_, bytes_.data(), bytes_.size());
}

// Undoes the big-endian layout written by build_factory_image; source and edge are not part of
// Gen1Output and have their own readers below.
Gen1Output read_channel_entry(const Eeprom& eeprom, int output) {
  const uint8_t* entry = eeprom.data() + entry_offset(output);
  Gen1Output state;
  state.mode = mode_from_code(entry[kEntryMode]);
  state.delay = common::load_be16(entry + kEntryDelay);
  state.current = common::bits_float(common::load_be32(entry + kEntryCurrent));
  state.width = common::load_be32(entry + kEntryWidth);
  state.off_time = common::load_be32(entry + kEntryOffTime);
  state.count = common::load_be16(entry + kEntryCount);
  // The entry keeps no rate; a power-up on the internal trigger runs at 10 Hz.
  if (state.mode == Gen1RunMode::Internal) state.internal_rate = 10;
  return state;
}

uint8_t entry_source(const Eeprom& eeprom, int output) {
  return eeprom.data()[entry_offset(output) + kEntrySource];
}

uint8_t entry_edge(const Eeprom& eeprom, int output) {
  return eeprom.data()[entry_offset(output) + kEntryEdge];
}

}  // namespace vantorsim::gen1
