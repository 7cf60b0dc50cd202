/*
 * Owns the controller's EEPROM image and translates between its raw bytes and the pulse and
 * network structs. Construction takes the image from the state file when that loads, and otherwise
 * builds the factory image and saves it. Blocks carry a check value, so a change to a block's
 * bytes has to be followed by seal over the whole block; write_default_entry does this itself,
 * while write_network_fields leaves it to the caller. Edits stay in memory until persist is
 * called.
 */
#include "gen2/eeprom.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "common/stored_block.h"
#include "state_file.h"

namespace vantorsim::gen2 {

namespace {

// Format numbers of the blocks whose format nothing outside the controller
// checks; chosen so that no two blocks of the image look alike.
constexpr uint16_t kExtendedFormat = 3;
constexpr uint16_t kDefaultChannelFormat = 7;
constexpr uint16_t kManufacturingFormat = 2;
constexpr uint16_t kLightHeadFormat = 5;
constexpr uint16_t kStoredDataFormat = 6;

// Clears the field first, so short text is padded with zeros. Text of exactly size bytes or more
// fills the field and leaves no terminator, so readers have to go by the field size.
void put_text(uint8_t* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

// Writes bytes 2 to 5 only; bytes 0 and 1 are left as they were. Call it after clearing the block
// and before sealing it.
void put_header(uint8_t* block, uint16_t format) {
  common::store_be16(block + 2, format);
  block[4] = 0x01;
  block[5] = 0x00;
}

// Fields not set here keep the defaults of Gen2PulseConfig. The two outputs differ only in their
// trigger input.
Gen2PulseConfig factory_pulse_config(int output) {
  Gen2PulseConfig config;
  config.width = 100;
  config.off_time = 1000;
  config.repeat = 1;
  config.current = 1.0f;
  config.trigger = output == 1 ? 1 : 5;  // each output on its own trigger input
  config.options = 0x61;                 // enabled, fastest slew
  return config;
}

// Fills and seals a whole block, so the caller needs no seal of its own.
void put_light_head(uint8_t* block, int output) {
  std::memset(block, 0, kBlockLength);
  common::store_be16(block + 2, kLightHeadFormat);
  const uint8_t constants[4] = {0x01, 0x00, 0x0F, 0x07};
  std::memcpy(block + 4, constants, sizeof constants);
  put_text(block + 8, 16, output == 1 ? "LH58-W20-0001" : "LH58-W20-0002");
  put_text(block + 24, 20, "1-Jan-2020 0:00");
  // The first channel entry starts with the rated current in tenths of an
  // ampere, so a reader of the head finds the figure the limits rest on.
  Gen2HeadRatings ratings;
  // The product is truncated to a whole number of tenths: a rating of 12.0 A would be stored as
  // 120.
  common::store_be16(block + 48, static_cast<uint16_t>(ratings.max_current * 10.0f));
  common::stored_block_seal(block, kBlockLength);
}

}  // namespace

// Without a state file load reports false, so each such run starts from the factory image and
// persist has nothing to do.
Eeprom::Eeprom(const Gen2Options& options) : state_file_(options.state_file) {
  if (!load()) {
    build_factory_image(options);
    persist();
  }
}

void Eeprom::build_factory_image(const Gen2Options& options) {
  bytes_.fill(0xFF);  // erased cells
  // One Gen2Network feeds both the manufacturing and the extended block, so the MAC and address in
  // the two agree.
  Gen2Network network;

  uint8_t* mfg = data() + kManufacturingBlock;
  std::memset(mfg, 0, kBlockLength);
  put_header(mfg, kManufacturingFormat);
  put_text(mfg + kMfgSerial, 16, options.serial);
  put_text(mfg + kMfgHardware, 16, options.hardware);
  std::memcpy(mfg + kMfgMac, network.mac.data(), network.mac.size());
  // Lowest byte first: 0xC0A80102 is stored as 02 01 A8 C0. The extended block holds the same
  // address in the opposite order.
  for (size_t i = 0; i < 4; ++i)
    mfg[kMfgAddress + i] = static_cast<uint8_t>(network.address >> (8 * i));
  mfg[kMfgLimit48V] = 0;
  seal(kManufacturingBlock, kBlockLength);

  uint8_t* ext = data() + kExtendedBlock;
  std::memset(ext, 0, kExtendedLength);
  put_header(ext, kExtendedFormat);
  write_network_fields(ext, network);
  // The two differential flags that follow the slew codes stay zero from the memset.
  ext[kExtSlew] = 3;
  ext[kExtSlew + 1] = 3;
  seal(kExtendedBlock, kExtendedLength);

  // Clearing and header have to come before the entries, because write_default_entry seals the
  // block. The second call's seal covers the header and both entries, so none follows here.
  std::memset(data() + kDefaultChannelBlock, 0, kBlockLength);
  put_header(data() + kDefaultChannelBlock, kDefaultChannelFormat);
  write_default_entry(*this, 1, factory_pulse_config(1));
  write_default_entry(*this, 2, factory_pulse_config(2));

  uint8_t* stored = data() + kStoredDataBlock;
  std::memset(stored, 0, kBlockLength);
  put_header(stored, kStoredDataFormat);
  seal(kStoredDataBlock, kBlockLength);

  for (size_t type = 0; type < kLightHeadTypes; ++type) {
    put_light_head(data() + kLightHeadBlocks[type], light_head_output(type));
  }
}

// The length has to be that of the whole block, 64 for the extended block and 128 for the others,
// or the check value will cover the wrong bytes.
void Eeprom::seal(uint16_t address, size_t length) {
  common::stored_block_seal(data() + address, length);
}

// An empty path gives false just like a failed read, which sends the constructor to the factory
// image.
bool Eeprom::load() {
  return !state_file_.empty() && load_state_file(state_file_, bytes_.data(), bytes_.size());
}

// Having no state file counts as success, so false means a real write failure.
bool Eeprom::persist() const {
  return state_file_.empty() || save_state_file(state_file_, bytes_.data(), bytes_.size());
}

// The order of the reads is the layout: five 32-bit integers, a float and four single bytes, 28
// bytes in all. The auxiliary value is not among them; callers that need it read it next.
void read_pulse_fields(common::ByteReader& in, Gen2PulseConfig* config) {
  config->width = in.be32();
  config->delay = in.be32();
  config->off_time = in.be32();
  config->reserved = in.be32();
  config->repeat = in.be32();
  config->current = in.f32();
  config->mode = in.u8();
  config->trigger = in.u8();
  config->edge = in.u8();
  config->options = in.u8();
}

// Has to keep the same order and widths as read_pulse_fields.
void write_pulse_fields(common::ByteWriter& out, const Gen2PulseConfig& config) {
  out.be32(config.width)
      .be32(config.delay)
      .be32(config.off_time)
      .be32(config.reserved)
      .be32(config.repeat)
      .f32(config.current)
      .u8(config.mode)
      .u8(config.trigger)
      .u8(config.edge)
      .u8(config.options);
}

// ext points to the start of the extended block, not to its first network field.
Gen2Network read_network_fields(const uint8_t* ext) {
  Gen2Network network;
  network.address = common::load_be32(ext + kExtAddress);
  network.mask = common::load_be32(ext + kExtMask);
  network.gateway = common::load_be32(ext + kExtGateway);
  std::memcpy(network.mac.data(), ext + kExtMac, network.mac.size());
  network.unit = ext[kExtUnit];
  network.destination = ext[kExtDestination];
  return network;
}

// Does not seal; the caller does so once all its changes to the block are made.
void write_network_fields(uint8_t* ext, const Gen2Network& network) {
  common::store_be32(ext + kExtAddress, network.address);
  common::store_be32(ext + kExtMask, network.mask);
  common::store_be32(ext + kExtGateway, network.gateway);
  std::memcpy(ext + kExtMac, network.mac.data(), network.mac.size());
  ext[kExtUnit] = network.unit;
  ext[kExtDestination] = network.destination;
}

// output has to be 1 or 2. Output 1's entry starts at 4096 + 6 = 4102 and output 2's at 4163, and
// the second ends exactly at the block's end.
Gen2PulseConfig read_default_entry(const Eeprom& eeprom, int output) {
  const uint8_t* entry =
      eeprom.data() + kDefaultChannelBlock + kChannelEntry + kChannelEntryStride * (output - 1);
  common::ByteReader in(entry, kChannelEntryStride);
  Gen2PulseConfig config;
  read_pulse_fields(in, &config);
  config.auxiliary = in.f32();
  return config;
}

void write_default_entry(Eeprom& eeprom, int output, const Gen2PulseConfig& config) {
  uint8_t* entry =
      eeprom.data() + kDefaultChannelBlock + kChannelEntry + kChannelEntryStride * (output - 1);
  // The bytes after the auxiliary value belong to whoever else keeps data
  // in the entry; they are left alone.
  common::ByteWriter out(entry, kChannelEntryStride);
  write_pulse_fields(out, config);
  out.f32(config.auxiliary);
  // The check value spans the block, so changing one output's entry means resealing both.
  eeprom.seal(kDefaultChannelBlock, kBlockLength);
}

}  // namespace vantorsim::gen2
