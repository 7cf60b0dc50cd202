// The EEPROM blocks the library reads and changes.  Each is a stored block:
// bytes 0-1 the big-endian CRC-16/ARC of the rest, bytes 2-3 mostly a
// format number.  A change keeps every byte it does not set.
#pragma once

#include <cstdint>

namespace vantorlib {

struct BlockLayout {
  uint16_t address;
  uint16_t length;
  uint16_t format;  // 0: the library does not check it
};

namespace blocks {
// Second generation.
constexpr BlockLayout kManufacturing{0, 128, 0};
constexpr BlockLayout kExtendedSettings{128, 64, 0};
constexpr BlockLayout kDefaultChannels{4096, 128, 0};
// First generation.
constexpr BlockLayout kGen1Configuration{0, 127, 2};
constexpr BlockLayout kGen1Channels{512, 256, 4};
// Both: the client's own data.
constexpr BlockLayout kStoredData{4480, 128, 6};

constexpr uint16_t kLargestLength = 256;
}  // namespace blocks

uint16_t read_block(uint8_t port, const BlockLayout& layout, uint8_t* block);

// Recomputes the CRC, then writes the whole block.
uint16_t seal_and_write_block(uint8_t port, const BlockLayout& layout, uint8_t* block);

// Format number and CRC, as the layout says.
bool block_valid(const BlockLayout& layout, const uint8_t* block);

}  // namespace vantorlib
