// The two checksums of the controllers' wire and EEPROM formats.
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

// CRC-8, polynomial 0x07, initial 0, unreflected, no final XOR: the TCP frame
// check.  Table-driven because it runs on every frame.
uint8_t crc8(const uint8_t* data, size_t length);

// CRC-16/ARC (0xA001 LSB-first, initial 0): the stored-block check.  Computed
// bit by bit; blocks are small and read rarely.
uint16_t crc16_arc(const uint8_t* data, size_t length);

}  // namespace common
