// Every fault the simulated first-generation controller can inject, over
// TCP and USB: the documented status within the time-out and a margin, and
// the next command gets its own answer.  Each case is a test of its own, so
// ctest runs the slow time-outs side by side.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "gen1_fixture.h"
#include "kdx8.h"

namespace {

using gen1test::elapsed_ms;
using vantorsim::Fault;
using vantorsim::FaultKind;
using vantorsim::Transport;

constexpr uint8_t kPort = 0;
constexpr uint8_t kStatusOpcode = 0x01;
constexpr uint8_t kFirmwareOpcode = 0x02;
constexpr int kTimeoutMs = 4000;
constexpr int kMarginMs = 1000;
constexpr int kLateMs = kTimeoutMs + 500;
constexpr uint16_t kControllerRefusal = KDX8_CTL_BAD_VALUE_ERR;
const int kTimesOut = kTimeoutMs + kMarginMs;
const int kAtOnce = kMarginMs;

struct FaultCase {
  const char* name;
  Transport transport;
  Fault fault;
  uint16_t status;
  int max_ms;           // the call returns within this; a time-out case also not before kTimeoutMs
  bool reopen = false;  // the connection is gone: the port is opened again
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// A late answer needs no waiting here: its sequence number gives it away.
// clang-format off
const FaultCase kCases[] = {
    {"TcpNoAnswer", Transport::Tcp, {FaultKind::NoAnswer}, KDX8_TIMEOUT_ERR, kTimesOut},
    {"TcpLateAnswer", Transport::Tcp, {FaultKind::LateAnswer, kLateMs}, KDX8_TIMEOUT_ERR,
     kTimesOut},
    {"TcpPartialAnswer", Transport::Tcp, {FaultKind::Truncate, 60}, KDX8_TIMEOUT_ERR, kTimesOut},
    {"TcpByteByByte", Transport::Tcp, {FaultKind::ByteByByte, 2}, KDX8_OK, kAtOnce},
    {"TcpBadCheck", Transport::Tcp, {FaultKind::BadCheck}, KDX8_BAD_CHECK_ERR, kAtOnce},
    {"TcpOtherOpcode", Transport::Tcp, {FaultKind::OtherOpcode, kFirmwareOpcode},
     KDX8_BAD_RESPONSE_ERR, kAtOnce},
    {"TcpUnknownOpcode", Transport::Tcp, {FaultKind::UnknownOpcode}, KDX8_BAD_RESPONSE_ERR,
     kAtOnce},
    {"TcpErrorResponse", Transport::Tcp, {FaultKind::ErrorResponse, kControllerRefusal},
     kControllerRefusal, kAtOnce},
    {"TcpClosed", Transport::Tcp, {FaultKind::CloseConnection}, KDX8_CONNECTION_CLOSED_ERR,
     kAtOnce, true},
    {"TcpClosedMidFrame", Transport::Tcp, {FaultKind::CloseConnection, 40},
     KDX8_CONNECTION_CLOSED_ERR, kAtOnce, true},
    {"TcpReset", Transport::Tcp, {FaultKind::ResetConnection}, KDX8_RECEIVE_ERR, kAtOnce, true},
    {"TcpTrailingBytes", Transport::Tcp, {FaultKind::TrailingBytes, 7}, KDX8_OK, kAtOnce},

    {"UsbNoAnswer", Transport::Usb, {FaultKind::NoAnswer}, KDX8_TIMEOUT_ERR, kTimesOut},
    {"UsbLateAnswer", Transport::Usb, {FaultKind::LateAnswer, kLateMs}, KDX8_TIMEOUT_ERR,
     kTimesOut},
    {"UsbShortReport", Transport::Usb, {FaultKind::Truncate, 60}, KDX8_BAD_RESPONSE_ERR, kAtOnce},
    {"UsbOtherOpcode", Transport::Usb, {FaultKind::OtherOpcode, kFirmwareOpcode},
     KDX8_BAD_RESPONSE_ERR, kAtOnce},
    {"UsbUnknownOpcode", Transport::Usb, {FaultKind::UnknownOpcode}, KDX8_BAD_RESPONSE_ERR,
     kAtOnce},
    {"UsbErrorResponse", Transport::Usb, {FaultKind::ErrorResponse, kControllerRefusal},
     kControllerRefusal, kAtOnce},
    {"UsbDeviceGone", Transport::Usb, {FaultKind::CloseConnection}, KDX8_RECEIVE_ERR, kAtOnce,
     true},
    {"UsbWrongReportId", Transport::Usb, {FaultKind::WrongReportId, 2}, KDX8_BAD_RESPONSE_ERR,
     kAtOnce},
    {"UsbWriteFails", Transport::Usb, {FaultKind::WriteFails, 0, "I/O error"}, KDX8_SEND_ERR,
     kAtOnce},
    {"UsbReadFails", Transport::Usb, {FaultKind::ReadFails, 0, "I/O error"}, KDX8_RECEIVE_ERR,
     kAtOnce},
};
// clang-format on

class KadrelwireFaultBase : public ::testing::Test {
 protected:
  void TearDown() override { kdx8_shutdown(kPort); }

  static uint16_t open(Transport transport) {
    return transport == Transport::Tcp ? kdx8_connect(kPort, gen1test::kProduct, "127.0.0.1")
                                       : kdx8_init_ex(kPort, gen1test::kProduct, nullptr);
  }
  static void reopen(Transport transport) {
    kdx8_shutdown(kPort);
    ASSERT_EQ(open(transport), KDX8_OK);
  }
  // A status command that must get its own answer.
  void expect_own_answer(uint16_t expected_word) {
    sim_->model().set_status_word(expected_word);
    uint32_t word = 0;
    ASSERT_EQ(kdx8_status(kPort, &word), KDX8_OK);
    ASSERT_EQ(word, expected_word);
  }

  std::unique_ptr<gen1test::Gen1Simulator> sim_ = std::make_unique<gen1test::Gen1Simulator>();
};

class KadrelwireFaultMatrix : public KadrelwireFaultBase,
                              public ::testing::WithParamInterface<FaultCase> {};

TEST_P(KadrelwireFaultMatrix, DocumentedStatusInTimeThenTheNextCommandWorks) {
  const FaultCase& c = GetParam();
  ASSERT_EQ(open(c.transport), KDX8_OK);
  sim_->model().set_status_word(0x1111);
  Fault once = c.fault;
  once.count = 1;
  sim_->controller().set_fault(kStatusOpcode, once);

  uint32_t word = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kdx8_status(kPort, &word), c.status);
  long took = elapsed_ms(start);
  EXPECT_LE(took, c.max_ms);
  if (c.max_ms == kTimesOut) {
    EXPECT_GE(took, kTimeoutMs - 100);
  }
  EXPECT_EQ(word, c.status == KDX8_OK ? 0x1111u : 0u);

  if (c.reopen) reopen(c.transport);
  expect_own_answer(0x2222);
}

INSTANTIATE_TEST_SUITE_P(Faults, KadrelwireFaultMatrix, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

class KadrelwireTransports : public KadrelwireFaultBase,
                             public ::testing::WithParamInterface<Transport> {};

// The late answer arrives while the next commands run; none of the next
// 100 takes it, without any waiting by the caller.
TEST_P(KadrelwireTransports, HundredCommandsAfterALateAnswerTakeNoStaleFrame) {
  ASSERT_EQ(open(GetParam()), KDX8_OK);
  sim_->model().set_status_word(0x1111);
  sim_->controller().set_fault(kStatusOpcode, Fault{FaultKind::LateAnswer, kLateMs, "", 1});
  uint32_t word = 0;
  ASSERT_EQ(kdx8_status(kPort, &word), KDX8_TIMEOUT_ERR);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    expect_own_answer(static_cast<uint16_t>(0x3000 + i));
    // Spread the commands over the moment the late answer comes in.
    if (elapsed_ms(start) < 1000) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The controller goes away for a few seconds: nothing blocks past its
// time-out meanwhile, and the next connect reaches it once it is back.
TEST_P(KadrelwireTransports, ControllerThatComesBackIsReachedByTheNextConnect) {
  const Transport transport = GetParam();
  ASSERT_EQ(open(transport), KDX8_OK);
  const uint16_t tcp_port = sim_->sim().tcp_port();
  sim_.reset();

  auto away = std::chrono::steady_clock::now();
  while (elapsed_ms(away) < 2500) {
    uint32_t word = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_NE(kdx8_status(kPort, &word), KDX8_OK);
    EXPECT_LE(elapsed_ms(start), kTimesOut);
    start = std::chrono::steady_clock::now();
    EXPECT_NE(open(transport), KDX8_OK);
    EXPECT_LE(elapsed_ms(start), kTimesOut);  // the connect time-out
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  sim_ = std::make_unique<gen1test::Gen1Simulator>(vantorsim::Gen1Options(), "device0", tcp_port);
  ASSERT_EQ(open(transport), KDX8_OK);
  expect_own_answer(0x4444);
}

INSTANTIATE_TEST_SUITE_P(Transports, KadrelwireTransports,
                         ::testing::Values(Transport::Tcp, Transport::Usb),
                         vantorsim::transport_test_name<::testing::TestParamInfo<Transport>>);

}  // namespace
