// Every fault the simulated controller can inject, over TCP and USB: the
// status the library documents, within the time-out and a margin, and the
// next command gets its own answer.  Each case is a test of its own, so
// ctest runs the slow time-outs side by side.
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
constexpr uint8_t kOtherOpcodeSameLength = 0x21;  // answers two bytes, as status does
constexpr int kTimeoutMs = 4000;
constexpr int kMarginMs = 1000;
constexpr int kLateMs = kTimeoutMs + 500;
constexpr uint16_t kControllerRefusal = 65000;

enum class After {
  Nothing,    // the next command just runs
  Settle,     // wait for a late answer to arrive, as the header advises
  Reconnect,  // the connection is gone: open the port again
};

struct FaultCase {
  const char* name;
  Transport transport;
  Fault fault;
  uint16_t status;
  int max_ms;  // the call returns within this; a time-out case also not before kTimeoutMs
  After after = After::Nothing;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

const int kTimesOut = kTimeoutMs + kMarginMs;
const int kAtOnce = kMarginMs;

// clang-format off
const FaultCase kCases[] = {
    {"TcpNoAnswer", Transport::Tcp, {FaultKind::NoAnswer}, TKTCP_READ_TIMEOUT_ERR, kTimesOut},
    {"TcpLateAnswer", Transport::Tcp, {FaultKind::LateAnswer, kLateMs}, TKTCP_READ_TIMEOUT_ERR,
     kTimesOut, After::Settle},
    {"TcpPartialAnswer", Transport::Tcp, {FaultKind::Truncate, 3}, TKTCP_READ_TIMEOUT_ERR,
     kTimesOut},
    {"TcpByteByByte", Transport::Tcp, {FaultKind::ByteByByte, 100}, 0, kAtOnce},
    {"TcpBadCheck", Transport::Tcp, {FaultKind::BadCheck}, TKCMDSET_CRC_ERR, kAtOnce},
    {"TcpOtherOpcode", Transport::Tcp, {FaultKind::OtherOpcode, kOtherOpcodeSameLength},
     TKCMDSET_INVALID_RESPONSE_ERR, kAtOnce},
    {"TcpUnknownOpcode", Transport::Tcp, {FaultKind::UnknownOpcode},
     TKCMDSET_INVALID_COMMAND_ERR, kAtOnce},
    {"TcpErrorResponse", Transport::Tcp, {FaultKind::ErrorResponse, kControllerRefusal},
     kControllerRefusal, kAtOnce},
    {"TcpClosed", Transport::Tcp, {FaultKind::CloseConnection}, TKTCP_READ_TIMEOUT_ERR, kAtOnce,
     After::Reconnect},
    {"TcpClosedMidFrame", Transport::Tcp, {FaultKind::CloseConnection, 2},
     TKTCP_READ_TIMEOUT_ERR, kAtOnce, After::Reconnect},
    {"TcpReset", Transport::Tcp, {FaultKind::ResetConnection}, TKTCP_SOCKET_ERR, kAtOnce,
     After::Reconnect},
    {"TcpTrailingBytes", Transport::Tcp, {FaultKind::TrailingBytes, 7}, 0, kAtOnce},

    {"UsbNoAnswer", Transport::Usb, {FaultKind::NoAnswer}, TKUSB_READ_TIMEOUT_ERR, kTimesOut},
    {"UsbLateAnswer", Transport::Usb, {FaultKind::LateAnswer, kLateMs}, TKUSB_READ_TIMEOUT_ERR,
     kTimesOut, After::Settle},
    {"UsbShortReport", Transport::Usb, {FaultKind::Truncate, 3}, TKUSB_READ_INCOMPLETE_ERR,
     kAtOnce},
    {"UsbOtherOpcode", Transport::Usb, {FaultKind::OtherOpcode, kOtherOpcodeSameLength},
     TKCMDSET_INVALID_RESPONSE_ERR, kAtOnce},
    {"UsbUnknownOpcode", Transport::Usb, {FaultKind::UnknownOpcode},
     TKCMDSET_INVALID_RESPONSE_ERR, kAtOnce},
    {"UsbErrorResponse", Transport::Usb, {FaultKind::ErrorResponse, kControllerRefusal},
     kControllerRefusal, kAtOnce},
    {"UsbDeviceGone", Transport::Usb, {FaultKind::CloseConnection}, TKUSB_READ_FAILED_ERR,
     kAtOnce, After::Reconnect},
    {"UsbWrongReportId", Transport::Usb, {FaultKind::WrongReportId, 2},
     TKCMDSET_UNEXPECTED_RESPONSE_ERR, kAtOnce},
    {"UsbWriteFails", Transport::Usb, {FaultKind::WriteFails, 0, "I/O error"},
     TKUSB_WRITE_FAILED_ERR, kAtOnce},
    {"UsbWriteTimesOut", Transport::Usb, {FaultKind::WriteFails, 0, "Timeout"},
     TKUSB_WRITE_TIMEOUT_ERR, kAtOnce},
    {"UsbReadFails", Transport::Usb, {FaultKind::ReadFails, 0, "I/O error"},
     TKUSB_READ_FAILED_ERR, kAtOnce},
    {"UsbReadTimesOut", Transport::Usb, {FaultKind::ReadFails, 0, "Timeout"},
     TKUSB_READ_TIMEOUT_ERR, kAtOnce},
};
// clang-format on

class CmdsetFaultBase : public cmdset_test::SimFixture {
 protected:
  // Like open_on, also while no controller runs: the settings keep its TCP port.
  uint16_t open_again(Transport transport) {
    return transport == Transport::Tcp ? tkcmdset_connect(0, cmdset_test::kProduct, "127.0.0.1")
                                       : open_usb(0);
  }
  void reopen(Transport transport) {
    tkcmdset_shutdown(0);
    ASSERT_EQ(0, open_on(transport));
  }
  // A status command that must get its own answer.
  void expect_own_answer(uint16_t expected_word) {
    uint16_t word = 0;
    ASSERT_EQ(0, tkcmdset_status(0, &word));
    ASSERT_EQ(expected_word, word);
  }
};

class CmdsetFaultMatrix : public CmdsetFaultBase,
                          public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CmdsetFaultMatrix, DocumentedStatusInTimeThenTheNextCommandWorks) {
  const FaultCase& c = GetParam();
  ASSERT_EQ(0, open_on(c.transport));
  gen2().set_status_word(0x1111);
  Fault once = c.fault;
  once.count = 1;
  controller().set_fault(kStatusOpcode, once);

  uint16_t word = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.status, tkcmdset_status(0, &word));
  int64_t took = elapsed_ms(start);
  EXPECT_LE(took, c.max_ms);
  if (c.max_ms == kTimesOut) {
    EXPECT_GE(took, kTimeoutMs - 100);
  }
  if (c.status == 0) {
    EXPECT_EQ(0x1111, word);
  }

  if (c.after == After::Settle) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kLateMs - took + 500));
  }
  if (c.after == After::Reconnect) reopen(c.transport);
  gen2().set_status_word(0x2222);
  expect_own_answer(0x2222);
}

INSTANTIATE_TEST_SUITE_P(Faults, CmdsetFaultMatrix, ::testing::ValuesIn(kCases),
                         row_name<FaultCase>);

// After a late answer, the documented remedies leave no stale frame for
// any of the next 100 commands.
struct LateCase {
  const char* name;
  Transport transport;
  After remedy;
};

void PrintTo(const LateCase& c, std::ostream* out) { *out << c.name; }

class CmdsetAfterLateAnswer : public CmdsetFaultBase,
                              public ::testing::WithParamInterface<LateCase> {};

TEST_P(CmdsetAfterLateAnswer, HundredCommandsTakeNoStaleFrame) {
  const LateCase& c = GetParam();
  ASSERT_EQ(0, open_on(c.transport));
  gen2().set_status_word(0x1111);
  controller().set_fault(kStatusOpcode, {FaultKind::LateAnswer, kLateMs, "", 1});
  uint16_t word = 0;
  auto start = std::chrono::steady_clock::now();
  ASSERT_NE(0, tkcmdset_status(0, &word));
  if (c.remedy == After::Settle) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kLateMs - elapsed_ms(start) + 500));
  } else {
    reopen(c.transport);
  }
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    gen2().set_status_word(static_cast<uint16_t>(0x3000 + i));
    expect_own_answer(static_cast<uint16_t>(0x3000 + i));
  }
}

INSTANTIATE_TEST_SUITE_P(Remedies, CmdsetAfterLateAnswer,
                         ::testing::Values(LateCase{"TcpWait", Transport::Tcp, After::Settle},
                                           LateCase{"TcpReconnect", Transport::Tcp,
                                                    After::Reconnect},
                                           LateCase{"UsbWait", Transport::Usb, After::Settle},
                                           LateCase{"UsbReopen", Transport::Usb, After::Reconnect}),
                         row_name<LateCase>);

// The controller goes away for a few seconds: nothing blocks past its
// time-out meanwhile, and the next connect reaches it once it is back.
class CmdsetControllerAway : public CmdsetFaultBase,
                             public ::testing::WithParamInterface<Transport> {};

TEST_P(CmdsetControllerAway, ReachableAgainByTheNextConnect) {
  const Transport transport = GetParam();
  ASSERT_EQ(0, open_on(transport));
  const uint16_t tcp_port = sim().tcp_port();
  stop_simulator();

  auto away = std::chrono::steady_clock::now();
  while (elapsed_ms(away) < 2500) {
    uint16_t word = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_NE(0, tkcmdset_status(0, &word));
    EXPECT_LE(elapsed_ms(start), kTimesOut);
    start = std::chrono::steady_clock::now();
    EXPECT_NE(0, open_again(transport));
    EXPECT_LE(elapsed_ms(start), 5000 + kMarginMs);  // the connect time-out
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  restart_simulator(tcp_port);
  gen2().set_status_word(0x4444);
  ASSERT_EQ(0, open_again(transport));
  expect_own_answer(0x4444);
}

INSTANTIATE_TEST_SUITE_P(Transports, CmdsetControllerAway,
                         ::testing::Values(Transport::Tcp, Transport::Usb),
                         vantorsim::transport_test_name<::testing::TestParamInfo<Transport>>);

}  // namespace
