/*
 * Computes both checksums byte by byte from a start value of 0, the CRC-8 through a table built at
 * compile time. An empty input therefore gives 0.
 */
#include "common/crc.h"

#include <array>

namespace common {
namespace {

constexpr std::array<uint8_t, 256> make_crc8_table() {
  std::array<uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i;
    // Bits above the low eight pile up here and the cast below drops them: for i = 1, seven shifts
    // give 0x80, the eighth gives 0x107, and 0x07 is stored.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80) ? ((crc << 1) ^ 0x07) : (crc << 1);
    table[i] = static_cast<uint8_t>(crc);
  }
  return table;
}

constexpr std::array<uint8_t, 256> kCrc8Table = make_crc8_table();

}  // namespace

uint8_t crc8(const uint8_t* data, size_t length) {
  uint8_t crc = 0;
  for (size_t i = 0; i < length; ++i) crc = kCrc8Table[crc ^ data[i]];
  return crc;
}

uint16_t crc16_arc(const uint8_t* data, size_t length) {
  uint16_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc = static_cast<uint16_t>(crc ^ data[i]);
    for (int bit = 0; bit < 8; ++bit)
      crc =
          (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

}  // namespace common
