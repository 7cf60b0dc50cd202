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

}  // namespace
