// The engine over TCP: frames cut from a byte stream, several clients, the
// request log and every fault as a client sees it on the wire.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sim_test_model.h"
#include "tcp_client.h"
#include "vantorsim/simulator.h"

namespace {

using simtest::TcpClient;
using simtest::tcp_answer;
using simtest::tcp_request;
using vantorsim::Fault;
using vantorsim::FaultKind;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

long elapsed_ms(Clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

class SimTcpFace : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the log, the armed faults and the model's
  // count start afresh.
  vantorsim::Simulator sim{std::make_unique<simtest::TestModel>()};
};

TEST_F(SimTcpFace, CutsFramesFromAStreamSentInPieces) {
  TcpClient client(sim.tcp_port());
  ASSERT_TRUE(client.connected());
  Bytes two = tcp_request(0x02, 1, 2);
  Bytes three = tcp_request(0x03, 3, 4);
  // Two whole frames go out in one send, so the server has to find the boundary between them
  // itself.
  Bytes both = two;
  both.insert(both.end(), three.begin(), three.end());
  client.send(both);
  // One byte at a time, with pauses, so that the server sees each piece.
  Bytes four = tcp_request(0x04, 5, 6);
  for (uint8_t byte : four) {
    client.send({byte});
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  // The last argument is the model's running count of handled requests, hence 1, 2 and 3 across
  // the three answers.
  Bytes expected = tcp_answer(0x02, 1, 2, 1);
  for (const Bytes& more : {tcp_answer(0x03, 3, 4, 2), tcp_answer(0x04, 5, 6, 3)}) {
    expected.insert(expected.end(), more.begin(), more.end());
  }
  EXPECT_EQ(client.receive(expected.size()), expected);

  // The log is read only after the answers have been received, which shows that the server has
  // dealt with all three requests.
  auto log = sim.controller().requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].bytes, two);
  EXPECT_EQ(log[1].bytes, three);
  EXPECT_EQ(log[2].bytes, four);
  EXPECT_EQ(log[2].transport, vantorsim::Transport::Tcp);
  EXPECT_FALSE(log[2].feature_report);

  sim.controller().clear_log();
  EXPECT_EQ(sim.controller().request_count(), 0u);
}

TEST_F(SimTcpFace, ServesSeveralClientsAndALateAnswerHoldsBackOnlyItsOwnClient) {
  sim.controller().set_fault(0x07, Fault{FaultKind::LateAnswer, 600});
  TcpClient slow(sim.tcp_port());
  TcpClient quick(sim.tcp_port());
  auto start = Clock::now();
  slow.send(tcp_request(0x07));
  slow.send(tcp_request(0x08));  // queued behind the late one, as on a busy controller
  // Gives the server time to take up the late request before the other client asks.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  quick.send(tcp_request(0x09));

  EXPECT_EQ(quick.receive(6).size(), 6u);
  // The bound lies below the 600 ms delay, so an answer that had waited for the slow client would
  // fail it. The lower bound of 550 further down leaves 50 ms of slack.
  EXPECT_LT(elapsed_ms(start), 500);  // not held back by the other client's late answer
  Bytes late = slow.receive(12);
  EXPECT_GE(elapsed_ms(start), 550);
  ASSERT_EQ(late.size(), 12u);
  EXPECT_EQ(late[1], 0x07);
  // Each answer is six bytes long with its opcode second, so the second answer's opcode is at 6 +
  // 1 = 7. This also proves that the order was kept.
  EXPECT_EQ(late[7], 0x08);
}

TEST_F(SimTcpFace, ArmedFaultsShowOnTheWire) {
  Bytes normal = tcp_answer(0x05, 0x10, 0x20, 1);
  Bytes flipped = normal;
  flipped.back() ^= 0xFF;
  // A normal answer here is 1, the opcode, 0x20, 0x10, the count and an XOR check byte. The check
  // is computed again over the changed opcode, so this frame differs from a bad-check one: it is
  // consistent in itself and only the opcode is unexpected.
  Bytes other = {1, 0x33, 0x20, 0x10, 1};
  other.push_back(simtest::xor_check(other.data(), other.size()));
  Bytes unknown = {1, simtest::kUnknown, 0x20, 0x10, 1};
  unknown.push_back(simtest::xor_check(unknown.data(), unknown.size()));
  // The fault's value 0xFDF6 travels high byte first, as 0xFD then 0xF6.
  Bytes refusal = {1, '*', 0xFD, 0xF6};
  refusal.push_back(simtest::xor_check(refusal.data(), refusal.size()));
  Bytes with_trailing = normal;
  with_trailing.push_back(0);  // the first of the three, as far as the client reads

  struct Case {
    const char* name;
    Fault fault;
    Bytes expected;
  };
  const Case cases[] = {
      {"no answer", {FaultKind::NoAnswer}, {}},
      {"truncated", {FaultKind::Truncate, 2}, {normal[0], normal[1]}},
      {"bad check", {FaultKind::BadCheck}, flipped},
      {"other opcode", {FaultKind::OtherOpcode, 0x33}, other},
      {"unknown opcode", {FaultKind::UnknownOpcode}, unknown},
      {"error response", {FaultKind::ErrorResponse, 0xFDF6}, refusal},
      {"byte by byte", {FaultKind::ByteByByte, 20}, normal},
      {"trailing bytes", {FaultKind::TrailingBytes, 3}, with_trailing},
      // USB-only kinds leave a TCP answer alone.
      {"report id", {FaultKind::WrongReportId, 7}, normal},
      {"read fails", {FaultKind::ReadFails, 0, "Timeout"}, normal},
  };
  // Every case gets its own connection, so bytes left unread by one, such as the rest of the
  // trailing zeros, cannot turn up in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count is part of the answer, so it goes back to zero to keep the expected count byte at
    // 1 in each case. The cast holds because the fixture installs a TestModel.
    sim.with_model([](vantorsim::Model& m) { static_cast<simtest::TestModel&>(m).handled = 0; });
    sim.controller().set_fault(0x05, c.fault);
    TcpClient client(sim.tcp_port());
    client.send(tcp_request(0x05));
    // Ask for more than expected: nothing beyond it may come.
    EXPECT_EQ(client.receive(normal.size() + 1, 300), c.expected);
    sim.controller().clear_faults();
  }
}

TEST_F(SimTcpFace, CloseConnectionClosesOnlyThatClient) {
  sim.controller().set_fault(0x06, Fault{FaultKind::CloseConnection});
  TcpClient closing(sim.tcp_port());
  TcpClient other(sim.tcp_port());
  closing.send(tcp_request(0x06));
  // Returns as soon as the close is seen; the full two seconds pass only if it does not come.
  EXPECT_TRUE(closing.closed_by_peer());
  other.send(tcp_request(0x01));
  EXPECT_EQ(other.receive(6).size(), 6u);
}

TEST_F(SimTcpFace, LateAnswerComesAfterItsDelay) {
  sim.controller().set_fault(0x05, Fault{FaultKind::LateAnswer, 400});
  TcpClient client(sim.tcp_port());
  auto start = Clock::now();
  client.send(tcp_request(0x05));
  // 200 ms is well inside the 400 ms delay, so nothing may have come yet. The next call, on the
  // same connection, then collects the whole answer.
  EXPECT_TRUE(client.receive(6, 200).empty());
  EXPECT_EQ(client.receive(6, 2000), tcp_answer(0x05, 0x10, 0x20, 1));
  EXPECT_GE(elapsed_ms(start), 380);
}

TEST_F(SimTcpFace, CountedFaultHitsOnlyThatManyRequests) {
  // The fourth value limits the fault to two requests, after which the opcode is answered normally
  // without clearing anything.
  sim.controller().set_fault(0x05, Fault{FaultKind::NoAnswer, 0, "", 2});
  TcpClient client(sim.tcp_port());
  client.send(tcp_request(0x05));
  client.send(tcp_request(0x05));
  client.send(tcp_request(0x05));
  // The first two were handled but not answered; the third answers with count 3.
  EXPECT_EQ(client.receive(6), tcp_answer(0x05, 0x10, 0x20, 3));
  // Makes sure that the two suppressed answers do not arrive later.
  EXPECT_TRUE(client.receive(1, 200).empty());
}

TEST_F(SimTcpFace, MalformedFrameIsLoggedAndAnsweredAsTheModelSays) {
  TcpClient client(sim.tcp_port());
  Bytes spoiled = tcp_request(0x05);
  // One flipped bit in the last byte is enough to make the check fail while the length stays
  // right.
  spoiled.back() ^= 0x01;
  client.send(spoiled);
  Bytes refusal = {1, '*', 0x12, 0x34};
  refusal.push_back(simtest::xor_check(refusal.data(), refusal.size()));
  EXPECT_EQ(client.receive(5), refusal);
  ASSERT_EQ(sim.controller().request_count(), 1u);
  EXPECT_EQ(sim.controller().requests()[0].bytes, spoiled);
  // The refusal must not pass through the model's normal handling, so the count stays at 0
  // although the log holds the frame.
  EXPECT_EQ(sim.with_model(
                [](vantorsim::Model& m) { return static_cast<simtest::TestModel&>(m).handled; }),
            0);
}

// The first simulator stays alive for the whole test and so keeps its port; the second asks for
// that same port and must throw from its constructor.
TEST(SimEngine, FailsLoudlyWhenItsPortIsTaken) {
  vantorsim::Simulator first(std::make_unique<simtest::TestModel>());
  vantorsim::SimulatorOptions options;
  options.tcp_port = first.tcp_port();
  EXPECT_THROW(vantorsim::Simulator(std::make_unique<simtest::TestModel>(), options),
               std::system_error);
}

}  // namespace
