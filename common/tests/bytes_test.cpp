#include <gtest/gtest.h>

#include "common/bytes.h"

namespace {

TEST(Bytes, WriterAndReaderAreBigEndianAndSymmetric) {
  uint8_t buf[11] = {};
  common::ByteWriter w(buf, sizeof buf);
  w.u8(0x01).be16(0x0203).be32(0x04050607).f32(1.0f);
  ASSERT_EQ(w.position(), 11u);
  const uint8_t expected[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x3F, 0x80, 0x00, 0x00};
  EXPECT_EQ(0, memcmp(buf, expected, sizeof buf));

  common::ByteReader r(buf, sizeof buf);
  EXPECT_EQ(r.u8(), 0x01);
  EXPECT_EQ(r.be16(), 0x0203);
  EXPECT_EQ(r.be32(), 0x04050607u);
  EXPECT_EQ(r.f32(), 1.0f);
}

// The guard bytes around each buffer show that an overrun touches nothing.
TEST(Bytes, WriterOverrunWritesNothingAndStaysFailed) {
  uint8_t buf[6];
  memset(buf, 0xEE, sizeof buf);
  common::ByteWriter w(buf + 1, 4);
  w.be16(0x0102).be32(0x03040506);  // needs 6 of the 4 bytes
  EXPECT_FALSE(w.ok());
  EXPECT_EQ(w.position(), 2u);
  w.u8(0x07);  // would fit, but the sequence already failed
  EXPECT_FALSE(w.ok());
  const uint8_t expected[] = {0xEE, 0x01, 0x02, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(0, memcmp(buf, expected, sizeof buf));

  common::ByteWriter exact(buf + 1, 4);
  exact.bytes("\x11\x22", 2).zeros(2);
  EXPECT_TRUE(exact.ok());
  exact.zeros(1);
  EXPECT_FALSE(exact.ok());
  EXPECT_EQ(buf[5], 0xEE);
}

TEST(Bytes, ReaderOverrunGivesZerosAndStaysFailed) {
  const uint8_t buf[] = {0x01, 0x02, 0x03, 0xEE};
  common::ByteReader r(buf, 3);
  EXPECT_EQ(r.be16(), 0x0102);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.be16(), 0);  // one byte left, and the guard must not be read
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.u8(), 0);  // the byte that is there stays unread
  EXPECT_FALSE(r.ok());

  uint8_t copy[4];
  memset(copy, 0xAA, sizeof copy);
  common::ByteReader short_copy(buf, 3);
  short_copy.bytes(copy, sizeof copy);
  EXPECT_FALSE(short_copy.ok());
  const uint8_t zeros[4] = {};
  EXPECT_EQ(0, memcmp(copy, zeros, sizeof copy));

  common::ByteReader skipping(buf, 3);
  skipping.skip(4);
  EXPECT_FALSE(skipping.ok());
  EXPECT_EQ(skipping.position(), 0u);
}

}  // namespace
