// A light head's definition as the caller's record and as the 128-byte
// stored block the controller keeps in EEPROM.  The block packs most values
// into scaled 16-bit fields, so a write followed by a read returns them at
// the block's resolution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "tkcmdset.h"

namespace linkwerk {

constexpr size_t kLightheadBlockSize = 128;
constexpr uint16_t kLightheadFormat = 5;
constexpr size_t kDateStampSize = 20;

// Scaled fields: value times scale in single precision, truncated toward
// zero, low 16 bits kept.  Values that have no integer form (NaN, infinite,
// beyond 64 bits) store 0 rather than whatever the conversion would give.
uint16_t encode_scaled(float value, float scale);
float decode_scaled(uint16_t stored, float scale);

// The one-byte field: truncated toward zero, low 8 bits kept.
uint8_t encode_whole(float value);

// "5-Mar-2022 9:07": day and hour without a leading zero, the month name of
// the process's locale.  Always NUL-terminated within size bytes.
void format_date_stamp(const std::tm& local_time, char* out, size_t size);

// Builds the sealed block (format number and checksum set), stamped with
// local_time.
void encode_lighthead_block(const tkcmdset_lighthead_record& record, const std::tm& local_time,
                            uint8_t (&block)[kLightheadBlockSize]);

// Fills the record from a block that has passed its stored-block check.  The
// record's unused bytes are left as they were.
void decode_lighthead_block(const uint8_t (&block)[kLightheadBlockSize],
                            tkcmdset_lighthead_record* record);

}  // namespace linkwerk
