// The TCP transaction reads an answer in one call of all the buffer holds,
// and then goes by what the frame says it is.  An answer that is
// shorter or longer than expected must be judged as the frame it is, at
// once, not waited on until the time-out nor cut short.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "common/crc.h"
#include "scripted_peer.h"
#include "sim_fixture.h"

namespace {

using cmdset_test::elapsed_ms;

std::vector<uint8_t> framed(std::vector<uint8_t> frame) {
  frame.push_back(common::crc8(frame.data(), frame.size()));
  return frame;
}

class CmdsetTcpAnswerLength : public cmdset_test::SimFixture {
 protected:
  // Connects port 1 to a peer that answers with exactly `answer`.
  uint16_t connect_to(const cmdset_test::ScriptedPeer& peer) {
    set_setting_u32("TCP Port", peer.port());
    return tkcmdset_connect(1, nullptr, "127.0.0.1");
  }
};

TEST_F(CmdsetTcpAnswerLength, FrameOfAnotherLengthIsJudgedAtOnce) {
  std::vector<uint8_t> firmware_answer = {0x00, 0x01};
  firmware_answer.resize(2 + 20, 'x');
  struct Case {
    const char* name;
    bool sysinfo;  // else the status command
    std::vector<uint8_t> answer;
    uint16_t status;
  };
  const Case cases[] = {
      // 5 bytes where the system information's 87 are expected.
      {"error response to a long answer", true, framed({0x00, '*', 0xFD, 0xF6}), 65014},
      {"short answer of another command", true, framed({0x00, 0x02, 0x00, 0x05}),
       TKCMDSET_INVALID_RESPONSE_ERR},
      // 23 bytes where the status word's 5 are expected: read whole, so
      // that its check byte is the one tested.
      {"long answer of another command", false, framed(firmware_answer),
       TKCMDSET_INVALID_RESPONSE_ERR},
      {"long answer with a bad check byte", false,
       [&] {
         std::vector<uint8_t> damaged = framed(firmware_answer);
         damaged.back() ^= 0xFF;
         return damaged;
       }(),
       TKCMDSET_CRC_ERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cmdset_test::ScriptedPeer peer(c.answer);
    ASSERT_EQ(0, connect_to(peer));
    uint8_t record[TKCMDSET_SYSINFO_SIZE];
    uint16_t word = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.status, c.sysinfo ? tkcmdset_get_sysinfo(1, record) : tkcmdset_status(1, &word));
    EXPECT_LT(elapsed_ms(start), 1000);
    tkcmdset_shutdown(1);
  }
}

}  // namespace
