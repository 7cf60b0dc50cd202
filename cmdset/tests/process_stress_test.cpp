// Four processes share one port, and one connection to the controller (they
// are forked after it opened), each running status and EEPROM commands as
// fast as it can.  Only the port lock keeps their answers apart: any answer
// taken by the wrong process shows as a foreign opcode or foreign data.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "sim_fixture.h"

namespace {

using vantorsim::Transport;

constexpr int kProcesses = 4;
constexpr int kRounds = 1000;  // each a status and an EEPROM read
constexpr uint16_t kStatusWord = 0x5A5A;
constexpr uint16_t kFirstAddress = 8192;
constexpr uint16_t kStride = 64;
constexpr uint16_t kReadLength = 32;

// What a child reports through its pipe.
struct Tally {
  uint32_t succeeded = 0;      // commands that got the right answer
  uint32_t lock_timeouts = 0;  // the documented way to fail
  uint32_t wrong_answers = 0;  // success with another process's answer
  uint32_t other_failures = 0;
  uint16_t first_other_status = 0;
};

uint8_t pattern(int process, int i) { return static_cast<uint8_t>(process * 37 + i + 1); }

void count(uint16_t status, bool right, Tally* tally) {
  if (status == TKCMDSET_MUTEX_TIMEOUT_ERR) {
    ++tally->lock_timeouts;
  } else if (status != 0) {
    if (tally->other_failures++ == 0) tally->first_other_status = status;
  } else if (right) {
    ++tally->succeeded;
  } else {
    ++tally->wrong_answers;
  }
}

Tally run_rounds(int process) {
  Tally tally;
  const uint32_t address = kFirstAddress + static_cast<uint32_t>(process) * kStride;
  for (int round = 0; round < kRounds; ++round) {
    uint16_t word = 0;
    uint16_t status = tkcmdset_status(0, &word);
    count(status, word == kStatusWord, &tally);
    uint8_t data[kReadLength] = {};
    status = tkcmdset_read_eemem_block(0, address, data, kReadLength);
    bool own = true;
    for (int i = 0; i < kReadLength; ++i) own = own && data[i] == pattern(process, i);
    count(status, own, &tally);
  }
  return tally;
}

class CmdsetProcessStress : public cmdset_test::SimFixture,
                            public ::testing::WithParamInterface<Transport> {};

TEST_P(CmdsetProcessStress, FourProcessesOnOnePortGetOnlyTheirOwnAnswers) {
  ASSERT_EQ(0, open_on(GetParam()));
  gen2().set_status_word(kStatusWord);
  for (int p = 0; p < kProcesses; ++p) {
    std::vector<uint8_t> bytes(kReadLength);
    for (int i = 0; i < kReadLength; ++i) bytes[i] = pattern(p, i);
    gen2().eeprom_write(static_cast<uint16_t>(kFirstAddress + p * kStride), bytes);
  }
  // The parent's own command opens its lock file, which the children then
  // inherit, as in a program that forks workers after talking to the port.
  uint16_t word = 0;
  ASSERT_EQ(0, tkcmdset_status(0, &word));
  controller().clear_log();

  int start[2];
  ASSERT_EQ(0, pipe(start));
  std::array<int, kProcesses> results{};
  std::array<pid_t, kProcesses> children{};
  for (int p = 0; p < kProcesses; ++p) {
    int result[2];
    ASSERT_EQ(0, pipe(result));
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      close(start[1]);
      char go = 0;
      if (read(start[0], &go, 1) != 0) _exit(2);  // released by the close of the write end
      Tally tally = run_rounds(p);
      _exit(write(result[1], &tally, sizeof tally) == sizeof tally ? 0 : 3);
    }
    close(result[1]);
    results[p] = result[0];
  }
  close(start[0]);
  close(start[1]);  // all children start at once

  uint32_t answered = 0;
  for (int p = 0; p < kProcesses; ++p) {
    SCOPED_TRACE(::testing::Message() << "process " << p);
    Tally tally;
    EXPECT_EQ(static_cast<ssize_t>(sizeof tally), read(results[p], &tally, sizeof tally));
    close(results[p]);
    int child_status = -1;
    waitpid(children[p], &child_status, 0);
    EXPECT_TRUE(WIFEXITED(child_status) && WEXITSTATUS(child_status) == 0);
    std::printf("process %d: %u answered, %u lock time-outs\n", p, tally.succeeded,
                tally.lock_timeouts);
    EXPECT_EQ(0u, tally.wrong_answers);
    EXPECT_EQ(0u, tally.other_failures) << "first status " << tally.first_other_status;
    EXPECT_EQ(2u * kRounds, tally.succeeded + tally.lock_timeouts);
    answered += tally.succeeded;
  }
  // One request per command that got the port: none lost, none doubled.
  EXPECT_EQ(answered, controller().request_count());
}

INSTANTIATE_TEST_SUITE_P(Transports, CmdsetProcessStress,
                         ::testing::Values(Transport::Tcp, Transport::Usb),
                         vantorsim::transport_test_name<::testing::TestParamInfo<Transport>>);

}  // namespace
