// The TCP transaction against the simulator: the bytes of a request and what
// only a stream shows (a hang-up, damaged frames, a peer that never stops).
// What both transports share is in transaction_test.cpp.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "common/crc.h"
#include "scripted_peer.h"
#include "sim_fixture.h"

namespace {

using cmdset_test::elapsed_ms;
using vantorsim::FaultKind;

constexpr uint8_t kStatusOpcode = 0x02;
constexpr uint8_t kSpecialOpcode = 0x05;
constexpr int kStandardTimeoutMs = 4000;

class CmdsetTcpTransaction : public cmdset_test::SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    ASSERT_EQ(0, connect_tcp(0));
  }
};

TEST_F(CmdsetTcpTransaction, StatusRequestIsThreeBytesAndDecodesTheWord) {
  gen2().set_status_word(5);
  uint16_t word = 0;
  ASSERT_EQ(0, tkcmdset_status(0, &word));
  EXPECT_EQ(5, word);
  auto log = requests();
  ASSERT_EQ(1u, log.size());
  // A port never opened over USB has report byte 0; 0x0E is CRC-8 of 00 02.
  EXPECT_EQ((std::vector<uint8_t>{0x00, 0x02, 0x0E}), log[0].bytes);
  EXPECT_EQ(0u, fail_count());
}

TEST_F(CmdsetTcpTransaction, EchoSendsTheFirst50BytesAndReturnsThem) {
  uint8_t input[TKCMDSET_ECHO_SIZE];
  uint8_t output[TKCMDSET_ECHO_SIZE] = {};
  for (size_t i = 0; i < sizeof input; ++i) input[i] = static_cast<uint8_t>(i + 1);
  ASSERT_EQ(0, tkcmdset_echo(0, input, output));
  EXPECT_EQ(0, std::memcmp(input, output, 50));
  auto log = requests();
  ASSERT_EQ(1u, log.size());
  ASSERT_EQ(53u, log[0].bytes.size());
  EXPECT_EQ(0, std::memcmp(input, log[0].bytes.data() + 2, 50));
}

// A controller that hangs up can answer nothing more: the transaction ends at
// once, and the next one finds the closed connection.
TEST_F(CmdsetTcpTransaction, ClosedConnectionTimesOutThenFailsTheSocket) {
  controller().set_fault(kStatusOpcode, {FaultKind::CloseConnection});
  uint16_t word = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(TKTCP_READ_TIMEOUT_ERR, tkcmdset_status(0, &word));
  EXPECT_LT(elapsed_ms(start), 3000);
  EXPECT_EQ(TKTCP_SOCKET_ERR, tkcmdset_status(0, &word));
  EXPECT_EQ(2u, fail_count());
}

TEST_F(CmdsetTcpTransaction, PortOutOfRangeIsRefusedBeforeAnyLockAndNotCounted) {
  uint16_t word = 1;
  EXPECT_EQ(TKUSB_INVALID_PORT_ERR, tkcmdset_status(50, &word));
  EXPECT_EQ(TKUSB_INVALID_PORT_ERR, tkcmdset_status(255, &word));
  EXPECT_EQ(0u, fail_count());
  EXPECT_EQ(0u, requests().size());
}

// The check byte is verified before anything in the frame is believed: an
// error response or an answer to another command with a bad check byte is a
// damaged frame, not the controller's status or a mix-up.
TEST_F(CmdsetTcpTransaction, DamagedFramesFailTheirCheckFirst) {
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;  // without the check byte
  };
  const Case cases[] = {
      {"error response", {0x00, '*', 0xFD, 0xF6}},
      {"other opcode", {0x00, 0x21, 0x00, 0x05}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> answer = c.frame;
    answer.push_back(static_cast<uint8_t>(common::crc8(c.frame.data(), c.frame.size()) ^ 0xFF));
    cmdset_test::ScriptedPeer peer(answer);
    set_setting_u32("TCP Port", peer.port());
    ASSERT_EQ(0, tkcmdset_connect(1, nullptr, "127.0.0.1"));
    uint16_t word = 9;
    EXPECT_EQ(TKCMDSET_CRC_ERR, tkcmdset_status(1, &word));
    EXPECT_EQ(0, word);
    tkcmdset_shutdown(1);
  }
}

// A peer that never stops sending cannot keep a command past its time-out:
// the stale bytes are thrown away only so long.  The command runs on the
// peer's CPU below it in priority, so the peer refills the socket whenever
// it can and the command never finds it empty.
TEST_F(CmdsetTcpTransaction, StreamingPeerCannotHoldTheCommand) {
  cpu_set_t allowed;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof allowed, &allowed));
  int cpu = 0;
  while (!CPU_ISSET(cpu, &allowed)) ++cpu;
  cmdset_test::StreamingPeer peer(12000, cpu);
  set_setting_u32("TCP Port", peer.port());
  ASSERT_EQ(0, tkcmdset_connect(1, nullptr, "127.0.0.1"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the socket is full
  uint16_t status = 0;
  int64_t took_ms = 0;
  std::thread command([&] {
    cmdset_test::run_on_cpu(cpu);
    sched_param lowest{};
    sched_setscheduler(0, SCHED_IDLE, &lowest);
    uint16_t word = 9;
    auto start = std::chrono::steady_clock::now();
    status = tkcmdset_status(1, &word);
    took_ms = elapsed_ms(start);
  });
  command.join();
  EXPECT_NE(0, status);
  EXPECT_LT(took_ms, 4000 + 1000);
  tkcmdset_shutdown(1);
}

// The two bytes that say what the frame is must come within the time-out,
// and so must the rest once they are in: here each piece is 3 s late, 6 s
// after the request in all.
TEST_F(CmdsetTcpTransaction, RestOfTheAnswerHasATimeoutOfItsOwn) {
  const std::vector<uint8_t> head = {0x00, kStatusOpcode};
  const uint8_t frame[] = {0x00, kStatusOpcode, 0x12, 0x34};
  const std::vector<uint8_t> rest = {0x12, 0x34, common::crc8(frame, sizeof frame)};
  cmdset_test::TwoPieceAnswerPeer peer(head, 3000, rest, 3000);
  set_setting_u32("TCP Port", peer.port());
  ASSERT_EQ(0, tkcmdset_connect(1, nullptr, "127.0.0.1"));
  uint16_t word = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, tkcmdset_status(1, &word));
  EXPECT_GE(elapsed_ms(start), kStandardTimeoutMs + 1000);
  EXPECT_EQ(0x1234, word);
  tkcmdset_shutdown(1);
}

// Commands with different time-outs on one connection each wait their own:
// a 6000 ms command catches an answer 5.5 s late after a 4000 ms one ran,
// and the next 4000 ms command gives up on an answer 4.5 s late.
TEST_F(CmdsetTcpTransaction, EachCommandWaitsItsOwnTimeoutAfterAnother) {
  uint16_t word = 0;
  ASSERT_EQ(0, tkcmdset_status(0, &word));
  controller().set_fault(kSpecialOpcode, {FaultKind::LateAnswer, 5500, "", 1});
  EXPECT_EQ(0, tkcmdset_special(0, 112, 0, nullptr));
  controller().set_fault(kStatusOpcode, {FaultKind::LateAnswer, 4500, "", 1});
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(TKTCP_READ_TIMEOUT_ERR, tkcmdset_status(0, &word));
  EXPECT_LT(elapsed_ms(start), 4400);
}

// A forked child shares the connection: the late answer its command leaves
// behind is not taken by the parent's next command, though the parent's own
// last exchange went well.
TEST_F(CmdsetTcpTransaction, LateAnswerLeftByAForkedChildIsNotTakenByTheParent) {
  gen2().set_status_word(0x1111);
  uint16_t word = 0;
  ASSERT_EQ(0, tkcmdset_status(0, &word));
  controller().set_fault(kStatusOpcode, {FaultKind::LateAnswer, 4500, "", 1});
  pid_t child = fork();
  if (child == 0) {
    uint16_t child_word = 0;
    _exit(tkcmdset_status(0, &child_word) == TKTCP_READ_TIMEOUT_ERR ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int child_status = -1;
  ASSERT_EQ(child, waitpid(child, &child_status, 0));
  EXPECT_TRUE(WIFEXITED(child_status) && WEXITSTATUS(child_status) == 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the late answer is in
  gen2().set_status_word(0x2222);
  ASSERT_EQ(0, tkcmdset_status(0, &word));
  EXPECT_EQ(0x2222, word);
}

}  // namespace
