/*
 * Pins the CRC-8 and CRC-16/ARC functions to fixed and recomputed values, then follows one
 * 128-byte stored block from unsealed, through sealing, to damaged.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/crc.h"
#include "common/stored_block.h"

namespace {

const uint8_t kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST(Crc, CheckValuesOfBothAlgorithms) {
  EXPECT_EQ(common::crc8(kDigits, sizeof kDigits), 0xF4);
  EXPECT_EQ(common::crc16_arc(kDigits, sizeof kDigits), 0xBB3D);
  EXPECT_EQ(common::crc8(kDigits, 0), 0);
  EXPECT_EQ(common::crc16_arc(kDigits, 0), 0);
}

TEST(Crc, Crc8TableMatchesBitwiseDefinition) {
  for (unsigned b = 0; b < 256; ++b) {
    unsigned crc = b;
    // Bits shifted past bit 7 stay in the wider crc, do not affect the 0x80 test, and drop out in
    // the cast below.
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80) ? ((crc << 1) ^ 0x07) : (crc << 1);
    uint8_t byte = static_cast<uint8_t>(b);
    EXPECT_EQ(common::crc8(&byte, 1), static_cast<uint8_t>(crc)) << b;
  }
}

TEST(StoredBlock, FormatIsTestedBeforeCrcAndSealingMakesItValid) {
  uint8_t block[128] = {};
  block[3] = 5;
  block[40] = 0x5A;
  EXPECT_FALSE(common::stored_block_valid(block, sizeof block, 5));
  common::stored_block_seal(block, sizeof block);
  // The checksum sits in the first two bytes, high byte first, and covers the other 126.
  EXPECT_EQ(block[0] << 8 | block[1], common::crc16_arc(block + 2, 126));
  EXPECT_TRUE(common::stored_block_valid(block, sizeof block, 5));
  EXPECT_FALSE(common::stored_block_valid(block, sizeof block, 2));
  EXPECT_TRUE(common::stored_block_crc_valid(block, sizeof block));
  // The last byte is still covered, so one flipped bit breaks the seal.
  block[127] ^= 1;
  EXPECT_FALSE(common::stored_block_valid(block, sizeof block, 5));
}

}  // namespace
