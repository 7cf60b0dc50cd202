/*
 * Checks the light-head block codec on its own, with no controller: floats become scaled integers
 * and come back, a local time becomes date text, and a whole record is encoded, compared with
 * expected bytes and decoded again. The scalar tests pin truncation and wraparound, and the block
 * tests then meet the same effects in the four channels filled by sample_record. Tests that
 * compare date text set LC_TIME to "C" first, because the expected month names are the English
 * ones.
 */
#include "lighthead_codec.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/bytes.h"
#include "common/stored_block.h"

namespace linkwerk {
namespace {

// The order of conversions matters for 0.29: the nearest float lies slightly below it, so a double
// product is 289.99... and truncates to 289, while the single-precision product rounds to 290
// before truncation. Values past 16 bits wrap, so 7000 x 10 = 70000 is stored as 70000 - 65536 =
// 4464.
TEST(LightheadCodec, ScaledFieldsTruncateInSinglePrecisionAndKeepLow16Bits) {
  struct Case {
    float value;
    float scale;
    uint16_t stored;
  };
  const Case cases[] = {
      {12.3f, 10.0f, 123},
      {0.0015f, 1000.0f, 1},  // truncated, not rounded
      {0.0009f, 1000.0f, 0},
      {0.29f, 1000.0f, 290},  // a double product would give 289
      {65.535f, 1000.0f, 65535},
      {6553.6f, 10.0f, 0},  // 65536 keeps only its low 16 bits
      {7000.0f, 10.0f, 70000 & 0xFFFF},
      {-1.5f, 10.0f, 0xFFF1},  // -15 toward zero, two's complement low bits
      {-0.05f, 10.0f, 0},
      {1e20f, 10.0f, 0},  // no integer form: stored as 0
      {std::numeric_limits<float>::quiet_NaN(), 10.0f, 0},
      {std::numeric_limits<float>::infinity(), 1000.0f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encode_scaled(c.value, c.scale), c.stored) << c.value << " x " << c.scale;
  }
}

// Exact equality is intended: dividing the stored integer by the scale in single precision must
// give the same float as the literal. What truncation dropped is gone, so 0.0015, stored as 1,
// reads back as 0.001.
TEST(LightheadCodec, ScaledFieldsReadBackAsTheNearestFloatOfTheQuotient) {
  EXPECT_EQ(decode_scaled(123, 10.0f), 12.3f);
  EXPECT_EQ(decode_scaled(1, 1000.0f), 0.001f);
  EXPECT_EQ(decode_scaled(65535, 1000.0f), 65.535f);
  EXPECT_EQ(decode_scaled(0, 10.0f), 0.0f);
}

// The fraction goes first, then everything above eight bits: 300 - 256 leaves 44, and -1 wraps to
// 255. NaN has no integer form and is stored as 0.
TEST(LightheadCodec, WholeFieldTruncatesAndKeepsLow8Bits) {
  EXPECT_EQ(encode_whole(255.9f), 255);
  EXPECT_EQ(encode_whole(256.0f), 0);
  EXPECT_EQ(encode_whole(300.0f), 44);
  EXPECT_EQ(encode_whole(-1.0f), 255);
  EXPECT_EQ(encode_whole(std::numeric_limits<float>::quiet_NaN()), 0);
}

// std::tm counts years from 1900 and months from 0, so March 2022 is held as 122 and 2. Fields not
// set here stay zero.
std::tm local_time(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return t;
}

TEST(LightheadCodec, DateStampHasNoLeadingZerosOnDayAndHour) {
  std::setlocale(LC_TIME, "C");
  struct Case {
    std::tm time;
    const char* text;
  };
  const Case cases[] = {
      {local_time(2022, 3, 5, 9, 7), "5-Mar-2022 9:07"},
      {local_time(2099, 12, 31, 23, 59), "31-Dec-2099 23:59"},
      {local_time(2000, 1, 1, 0, 0), "1-Jan-2000 0:00"},
  };
  for (const Case& c : cases) {
    char text[kDateStampSize];
    format_date_stamp(c.time, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(LightheadCodec, DateStampStaysInsideItsField) {
  std::tm absurd = local_time(2022, 3, 5, 9, 7);
  absurd.tm_year = 2000000000;  // a ten-digit year would need more than 19 characters
  // The four extra bytes are a guard. The full text, "5-Mar-2000001900 9:07", has 21 characters,
  // so it must be cut to fit with its NUL, and the byte just past the field must still be 'x'.
  char text[kDateStampSize + 4];
  std::memset(text, 'x', sizeof text);
  format_date_stamp(absurd, text, kDateStampSize);
  EXPECT_EQ(std::strlen(text), kDateStampSize - 1);
  EXPECT_EQ(text[kDateStampSize], 'x');
}

// Clearing the record first gives unused bytes a known value. The first field and the raw word
// differ by channel, so mixed-up channels show in the comparisons.
tkcmdset_lighthead_record sample_record() {
  tkcmdset_lighthead_record record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.identification, "LH-4410-IR850NMX", 16);  // full: no NUL
  std::memcpy(record.date_stamp, "ignored on write", 17);
  for (int k = 0; k < 4; ++k) {
    tkcmdset_lighthead_channel& c = record.channel[k];
    c.tenths_a = 12.3f + static_cast<float>(k);
    c.thousandths_a = 1.5f;
    c.raw = 0xDEADBEEFu + static_cast<uint32_t>(k);
    c.thousandths_b = 0.0015f;
    c.whole = 200.7f;
    // 20 is 0x14 and does not fit in four bits; only the low nibble, 4, survives encoding.
    c.high_nibble = 20;
    c.low_nibble = 3;
    c.tenths_b = 100.0f;
    c.thousandths_c = 2.0f;
    c.thousandths_d = 0.29f;
    c.thousandths_e = 65.535f;
  }
  return record;
}

TEST(LightheadCodec, BlockLayout) {
  std::setlocale(LC_TIME, "C");
  uint8_t block[kLightheadBlockSize];
  // The stamp comes from the time passed here, not from the record's own date_stamp text.
  encode_lighthead_block(sample_record(), local_time(2022, 3, 5, 9, 7), block);

  EXPECT_TRUE(common::stored_block_valid(block, sizeof block, 5));
  const uint8_t constants[] = {0x01, 0x00, 0x0F, 0x07};
  EXPECT_EQ(std::memcmp(block + 4, constants, 4), 0);
  EXPECT_EQ(std::memcmp(block + 8, "LH-4410-IR850NMX", 16), 0);
  char stamp[20] = "5-Mar-2022 9:07";  // NUL-terminated and zero-filled
  EXPECT_EQ(std::memcmp(block + 24, stamp, 20), 0);
  const uint8_t zeros[4] = {};
  EXPECT_EQ(std::memcmp(block + 44, zeros, 4), 0);

  // Channel 1 is compared rather than channel 0, so the 20-byte step between entries is tested
  // along with the field order. Multi-byte fields have the high byte first: 13.3 x 10 = 133 is
  // 0x00 0x85.
  const uint8_t entry1[20] = {0x00, 0x85,              // 13.3 x 10
                              0x05, 0xDC,              // 1.5 x 1000
                              0xDE, 0xAD, 0xBE, 0xF0,  // raw, unchanged
                              0x00, 0x01,              // 0.0015 x 1000, truncated
                              200,                     // whole
                              0x43,                    // nibbles 20 and 3: low 4 bits each
                              0x03, 0xE8,              // 100 x 10
                              0x07, 0xD0,              // 2 x 1000
                              0x01, 0x22,              // 0.29 x 1000
                              0xFF, 0xFF};             // 65.535 x 1000
  EXPECT_EQ(std::memcmp(block + 48 + 20, entry1, 20), 0);
}

TEST(LightheadCodec, DecodeGivesValuesAtBlockResolutionAndLeavesUnusedBytes) {
  std::setlocale(LC_TIME, "C");
  uint8_t block[kLightheadBlockSize];
  encode_lighthead_block(sample_record(), local_time(2022, 3, 5, 9, 7), block);

  tkcmdset_lighthead_record record;
  // The 0xAA fill tells bytes the decoder wrote from bytes it left alone; the unused arrays must
  // still hold it at the end.
  std::memset(&record, 0xAA, sizeof record);
  decode_lighthead_block(block, &record);

  EXPECT_EQ(std::memcmp(record.identification, "LH-4410-IR850NMX", 16), 0);
  EXPECT_STREQ(record.date_stamp, "5-Mar-2022 9:07");
  for (int k = 0; k < 4; ++k) {
    const tkcmdset_lighthead_channel& c = record.channel[k];
    // The expectation is built from the stored integer: for k = 2 it is 143 / 10 = 14.3.
    EXPECT_EQ(c.tenths_a, static_cast<float>(123 + 10 * k) / 10.0f);
    EXPECT_EQ(c.thousandths_a, 1.5f);
    EXPECT_EQ(c.raw, 0xDEADBEEFu + static_cast<uint32_t>(k));
    EXPECT_EQ(c.thousandths_b, 0.001f);
    // Encoding dropped the fraction of 200.7, so the decoder can only return 200.
    EXPECT_EQ(c.whole, 200.0f);
    EXPECT_EQ(c.high_nibble, 4);
    EXPECT_EQ(c.low_nibble, 3);
    EXPECT_EQ(c.tenths_b, 100.0f);
    EXPECT_EQ(c.thousandths_c, 2.0f);
    EXPECT_EQ(c.thousandths_d, 0.29f);
    EXPECT_EQ(c.thousandths_e, 65.535f);
    for (uint8_t byte : c.unused) EXPECT_EQ(byte, 0xAA);
  }
  for (uint8_t byte : record.unused) EXPECT_EQ(byte, 0xAA);
}

}  // namespace
}  // namespace linkwerk
