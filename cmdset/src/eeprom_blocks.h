// Block transfers to and from the controller's EEPROM and memory, split into
// chunks that fit one frame of the port's transport.  Also the stored-block
// read that the version queries and the light-head exports build on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace linkwerk {

constexpr size_t kStoredBlockSize = 128;

enum class BlockKind : uint8_t { EepromRead, EepromWrite, MemoryRead, MemoryWrite };

// Data bytes one command of this kind carries on the port, or 0 when the
// port has no usable report table (never opened over USB).
uint16_t block_chunk_limit(uint8_t port, BlockKind kind);

// Reads and writes length bytes, one transaction per chunk.  EEPROM
// addresses are truncated to their low 16 bits.
uint16_t read_block(uint8_t port, BlockKind kind, uint32_t address, uint8_t* buffer,
                    uint16_t length);
uint16_t write_block(uint8_t port, BlockKind kind, uint32_t address, const uint8_t* buffer,
                     uint16_t length);

// Reads the 128-byte block at address.  Returns the transfer's status; on 0,
// *valid says whether the block passed the stored-block check with format.
uint16_t read_stored_block(uint8_t port, uint16_t address, uint16_t format,
                           uint8_t (&block)[kStoredBlockSize], bool* valid);

}  // namespace linkwerk
