// The USB transaction against the simulated device: one whole report each
// way.  Its failures are in the table of transaction_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sim_fixture.h"

namespace {

constexpr uint8_t kStatusOpcode = 0x02;

class CmdsetUsbTransaction : public cmdset_test::SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    ASSERT_EQ(0, open_usb(0));
  }
};

TEST_F(CmdsetUsbTransaction, RequestIsOneZeroPaddedReportWithoutCheckByte) {
  gen2().set_status_word(0x1234);
  uint16_t word = 0;
  ASSERT_EQ(0, tkcmdset_status(0, &word));
  EXPECT_EQ(0x1234, word);
  auto log = requests();
  ASSERT_EQ(1u, log.size());
  std::vector<uint8_t> expected(121, 0);
  expected[0] = 1;  // small request report
  expected[1] = kStatusOpcode;
  EXPECT_EQ(expected, log[0].bytes);
}

TEST_F(CmdsetUsbTransaction, EchoCarriesAsMuchAsTheReportHolds) {
  uint8_t input[TKCMDSET_ECHO_SIZE];
  uint8_t output[TKCMDSET_ECHO_SIZE] = {};
  for (size_t i = 0; i < sizeof input; ++i) input[i] = static_cast<uint8_t>(0xA0 ^ i);
  ASSERT_EQ(0, tkcmdset_echo(0, input, output));
  EXPECT_EQ(0, std::memcmp(input, output, 50));
  auto log = requests();
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(2, log[0].bytes[0]);  // large request report
  EXPECT_EQ(0, std::memcmp(input, log[0].bytes.data() + 2, 119));
}

}  // namespace
