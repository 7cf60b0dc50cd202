// The USB transaction against the simulated device: one whole report each
// way, and every way the device or hidapi can fail it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "sim_fixture.h"

namespace {

using cmdset_test::elapsed_ms;
using vantorsim::Fault;
using vantorsim::FaultKind;

constexpr uint8_t kStatusOpcode = 0x02;
constexpr uint8_t kFirmwareOpcode = 0x01;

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

struct FailureCase {
  const char* name;
  uint8_t opcode;
  Fault fault;
  uint16_t status;
  int64_t min_ms;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class CmdsetUsbFailure : public CmdsetUsbTransaction,
                         public ::testing::WithParamInterface<FailureCase> {};

// USB failures are not counted (the counter is for the network link), and
// the device stays usable.
TEST_P(CmdsetUsbFailure, ReportsStatusAndRecovers) {
  const FailureCase& c = GetParam();
  Fault fault = c.fault;
  fault.count = 1;
  controller().set_fault(c.opcode, fault);

  char firmware[TKCMDSET_FW_TEXT_SIZE] = "x";
  uint16_t word = 0xFFFF;
  auto start = std::chrono::steady_clock::now();
  uint16_t status = c.opcode == kStatusOpcode ? tkcmdset_status(0, &word)
                                              : tkcmdset_fw_version(0, firmware);
  int64_t took = elapsed_ms(start);
  EXPECT_EQ(c.status, status);
  if (c.opcode == kStatusOpcode) {
    EXPECT_EQ(0, word);  // cleared before the exchange
  } else {
    EXPECT_STREQ("", firmware);
  }
  EXPECT_GE(took, c.min_ms);
  EXPECT_LT(took, c.min_ms + 1500);

  ASSERT_EQ(0, tkcmdset_status(0, &word));
  EXPECT_EQ(0u, fail_count());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CmdsetUsbFailure,
    ::testing::Values(
        FailureCase{"NoAnswer", kStatusOpcode, {FaultKind::NoAnswer}, TKUSB_READ_TIMEOUT_ERR,
                    3900},
        FailureCase{"WriteTimeout", kStatusOpcode, {FaultKind::WriteFails, 0, "Timeout"},
                    TKUSB_WRITE_TIMEOUT_ERR, 0},
        FailureCase{"WriteFails", kStatusOpcode, {FaultKind::WriteFails, 0, "Broken pipe"},
                    TKUSB_WRITE_FAILED_ERR, 0},
        FailureCase{"ReadTimeout", kStatusOpcode, {FaultKind::ReadFails, 0, "Timeout"},
                    TKUSB_READ_TIMEOUT_ERR, 0},
        FailureCase{"ReadFails", kStatusOpcode, {FaultKind::ReadFails, 0, "Input/output error"},
                    TKUSB_READ_FAILED_ERR, 0},
        FailureCase{"WrongReportId", kStatusOpcode, {FaultKind::WrongReportId, 2},
                    TKCMDSET_UNEXPECTED_RESPONSE_ERR, 0},
        FailureCase{"OtherOpcode", kStatusOpcode, {FaultKind::OtherOpcode, 0x21},
                    TKCMDSET_INVALID_RESPONSE_ERR, 0},
        // The firmware answer comes in report 2, an error response in report
        // 1: an error is taken whatever its report.
        FailureCase{"ErrorResponseInOtherReport", kFirmwareOpcode,
                    {FaultKind::ErrorResponse, 0xFEA1}, TKLIGHT_NOT_PRESENT_ERR, 0}),
    [](const ::testing::TestParamInfo<FailureCase>& row) { return row.param.name; });

// The simulated device queues a late answer like hidraw does; the next
// command must not read it as its own.
TEST_F(CmdsetUsbTransaction, LateAnswerIsNotTakenByTheNextCommand) {
  controller().set_fault(kStatusOpcode, {FaultKind::LateAnswer, 4300, "", 1});
  uint16_t word = 0;
  EXPECT_EQ(TKUSB_READ_TIMEOUT_ERR, tkcmdset_status(0, &word));
  // Not a readiness wait: the late report must be queued before the next
  // request, or there would be nothing to discard.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  char firmware[TKCMDSET_FW_TEXT_SIZE];
  ASSERT_EQ(0, tkcmdset_fw_version(0, firmware));
  EXPECT_STREQ("6300-000917-004.017", firmware);
}

TEST_F(CmdsetUsbTransaction, ClosedPortFailsWithoutTalkingToTheDevice) {
  ASSERT_EQ(0, tkcmdset_shutdown(0));
  EXPECT_EQ(0, tkcmdset_shutdown(0));
  uint16_t word = 1;
  EXPECT_EQ(TKUSB_NO_PORT_INIT_ERR, tkcmdset_status(0, &word));
  EXPECT_EQ(0, word);
  EXPECT_EQ(0u, requests().size());
}

}  // namespace
