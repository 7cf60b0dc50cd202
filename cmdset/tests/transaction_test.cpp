// A transaction on either transport against the simulator: every way an
// answer can go wrong, a late answer, a closed port, and that the port
// survives each of them.  What only one transport's frames show stays in
// tcp_transaction_test.cpp and usb_transaction_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "sim_fixture.h"

namespace {

using cmdset_test::elapsed_ms;
using cmdset_test::row_name;
using vantorsim::Fault;
using vantorsim::FaultKind;
using vantorsim::Transport;

constexpr uint8_t kStatusOpcode = 0x02;
constexpr uint8_t kFirmwareOpcode = 0x01;

// Failures are counted over the network link only.
uint32_t failures_counted(Transport transport, uint32_t failures) {
  return transport == Transport::Tcp ? failures : 0;
}

// Port 0 opened on the row's transport.
template <typename Row>
class OnTransport : public cmdset_test::SimFixture, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    ASSERT_EQ(0, open_on(this->GetParam().transport));
  }
};

struct FailureCase {
  const char* name;
  Transport transport;
  uint8_t opcode;
  Fault fault;
  uint16_t status;
  int64_t min_ms;  // the time-out rows wait for the full 4000 ms
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

using CmdsetTransactionFailure = OnTransport<FailureCase>;

// Each failure clears the result, is counted once where failures are
// counted, and leaves the port usable for the next command.
TEST_P(CmdsetTransactionFailure, ReportsStatusAndRecovers) {
  const FailureCase& c = GetParam();
  Fault fault = c.fault;
  fault.count = 1;
  controller().set_fault(c.opcode, fault);
  gen2().set_status_word(7);

  char firmware[TKCMDSET_FW_TEXT_SIZE] = "x";
  uint16_t word = 0xFFFF;
  auto start = std::chrono::steady_clock::now();
  uint16_t status =
      c.opcode == kStatusOpcode ? tkcmdset_status(0, &word) : tkcmdset_fw_version(0, firmware);
  int64_t took = elapsed_ms(start);
  EXPECT_EQ(c.status, status);
  if (c.opcode == kStatusOpcode) {
    EXPECT_EQ(0, word);  // cleared before the exchange
  } else {
    EXPECT_STREQ("", firmware);
  }
  EXPECT_EQ(failures_counted(c.transport, 1), fail_count());
  EXPECT_GE(took, c.min_ms);
  EXPECT_LT(took, c.min_ms + 1500);

  ASSERT_EQ(0, tkcmdset_status(0, &word));
  EXPECT_EQ(7, word);
  EXPECT_EQ(failures_counted(c.transport, 1), fail_count());
}

constexpr Transport kTcp = Transport::Tcp;
constexpr Transport kUsb = Transport::Usb;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, CmdsetTransactionFailure,
    ::testing::Values(
        FailureCase{"TcpErrorResponse", kTcp, kStatusOpcode, {FaultKind::ErrorResponse, 0xFDF6},
                    65014, 0},
        FailureCase{"TcpBadCheckByte", kTcp, kStatusOpcode, {FaultKind::BadCheck},
                    TKCMDSET_CRC_ERR, 0},
        // get_an_out's answer has the status answer's length, so only the
        // opcode tells them apart.
        FailureCase{"TcpOtherOpcode", kTcp, kStatusOpcode, {FaultKind::OtherOpcode, 0x21},
                    TKCMDSET_INVALID_RESPONSE_ERR, 0},
        FailureCase{"TcpUnknownOpcode", kTcp, kStatusOpcode, {FaultKind::UnknownOpcode},
                    TKCMDSET_INVALID_COMMAND_ERR, 0},
        FailureCase{"TcpNoAnswer", kTcp, kStatusOpcode, {FaultKind::NoAnswer},
                    TKTCP_READ_TIMEOUT_ERR, 3900},
        FailureCase{"TcpTruncated", kTcp, kStatusOpcode, {FaultKind::Truncate, 3},
                    TKTCP_READ_TIMEOUT_ERR, 3900},
        FailureCase{"UsbNoAnswer", kUsb, kStatusOpcode, {FaultKind::NoAnswer},
                    TKUSB_READ_TIMEOUT_ERR, 3900},
        FailureCase{"UsbWriteTimeout", kUsb, kStatusOpcode, {FaultKind::WriteFails, 0, "Timeout"},
                    TKUSB_WRITE_TIMEOUT_ERR, 0},
        FailureCase{"UsbWriteFails", kUsb, kStatusOpcode,
                    {FaultKind::WriteFails, 0, "Broken pipe"}, TKUSB_WRITE_FAILED_ERR, 0},
        FailureCase{"UsbReadTimeout", kUsb, kStatusOpcode, {FaultKind::ReadFails, 0, "Timeout"},
                    TKUSB_READ_TIMEOUT_ERR, 0},
        FailureCase{"UsbReadFails", kUsb, kStatusOpcode,
                    {FaultKind::ReadFails, 0, "Input/output error"}, TKUSB_READ_FAILED_ERR, 0},
        FailureCase{"UsbWrongReportId", kUsb, kStatusOpcode, {FaultKind::WrongReportId, 2},
                    TKCMDSET_UNEXPECTED_RESPONSE_ERR, 0},
        FailureCase{"UsbOtherOpcode", kUsb, kStatusOpcode, {FaultKind::OtherOpcode, 0x21},
                    TKCMDSET_INVALID_RESPONSE_ERR, 0},
        // The firmware answer comes in report 2, an error response in report
        // 1: an error is taken whatever its report.
        FailureCase{"UsbErrorResponseInOtherReport", kUsb, kFirmwareOpcode,
                    {FaultKind::ErrorResponse, 0xFEA1}, TKLIGHT_NOT_PRESENT_ERR, 0}),
    row_name<FailureCase>);
// clang-format on

// What each transport answers where the two behave alike.
struct TransportCase {
  const char* name;
  Transport transport;
  uint16_t read_timeout;
  uint16_t closed_port;      // a command on a port shut down
  uint16_t second_shutdown;  // shutting it down again
};

void PrintTo(const TransportCase& c, std::ostream* out) { *out << c.name; }

using CmdsetTransaction = OnTransport<TransportCase>;

// The answer to a timed-out command arrives later and waits in the socket
// or the report queue; the next command must throw it away rather than
// take it for its own.
TEST_P(CmdsetTransaction, LateAnswerIsNotTakenByTheNextCommand) {
  controller().set_fault(kStatusOpcode, {FaultKind::LateAnswer, 4300, "", 1});
  uint16_t word = 0;
  EXPECT_EQ(GetParam().read_timeout, tkcmdset_status(0, &word));
  // Not a readiness wait: the late answer must be there before the next
  // request, or there would be nothing to discard.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  char firmware[TKCMDSET_FW_TEXT_SIZE];
  ASSERT_EQ(0, tkcmdset_fw_version(0, firmware));
  EXPECT_STREQ("6300-000917-004.017", firmware);
}

TEST_P(CmdsetTransaction, ClosedPortFailsEveryCommandWithoutTalkingToTheDevice) {
  const TransportCase& c = GetParam();
  ASSERT_EQ(0, tkcmdset_shutdown(0));
  EXPECT_EQ(c.second_shutdown, tkcmdset_shutdown(0));
  uint16_t word = 1;
  char firmware[TKCMDSET_FW_TEXT_SIZE];
  EXPECT_EQ(c.closed_port, tkcmdset_status(0, &word));
  EXPECT_EQ(0, word);
  EXPECT_EQ(c.closed_port, tkcmdset_fw_version(0, firmware));
  EXPECT_EQ(failures_counted(c.transport, 2), fail_count());
  EXPECT_EQ(0u, requests().size());
}

INSTANTIATE_TEST_SUITE_P(Rows, CmdsetTransaction,
                         ::testing::Values(TransportCase{"Tcp", kTcp, TKTCP_READ_TIMEOUT_ERR,
                                                         TKTCP_INVALID_PORT_ERR,
                                                         TKTCP_INVALID_PORT_ERR},
                                           TransportCase{"Usb", kUsb, TKUSB_READ_TIMEOUT_ERR,
                                                         TKUSB_NO_PORT_INIT_ERR, 0}),
                         row_name<TransportCase>);

}  // namespace
