// Supply writes and diagnostics take the controller longer than other
// commands: they wait longer for the answer.  A late answer that only the
// longer wait catches tells each command's time-out apart from the
// standard 4000 ms.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "command_support.h"

namespace {

struct TimeoutCase {
  const char* name;
  uint8_t opcode;
  int answer_after_ms;
  std::function<uint16_t()> call;
};

void PrintTo(const TimeoutCase& c, std::ostream* out) { *out << c.name; }

class CmdsetTimeouts : public cmdset_test::SimFixture,
                       public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(CmdsetTimeouts, LateAnswerArrivesWithinTheCommandsTimeout) {
  ASSERT_EQ(0, open_usb(0));
  controller().set_fault(GetParam().opcode, cmdset_test::late_answer(GetParam().answer_after_ms));
  EXPECT_EQ(0, GetParam().call());
}

// Past 4000 ms but well inside the command's own time-out.
const TimeoutCase kCases[] = {
    {"set_hv_supply", 0x84, 4500, [] { return tkcmdset_set_hv_supply(0, 1, 12.0f); }},
    {"set_pulse", 0xA0, 4500, [] { return tkcmdset_set_pulse(0, 1, 100, 0, 1.0f); }},
    {"set_repeat", 0xAB, 4500, [] { return tkcmdset_set_repeat(0, 1, 1000, 1); }},
    {"run_diags", 0x03, 5500, [] { return tkcmdset_run_diags(0, 1); }},
    {"special", 0x05, 5500, [] { return tkcmdset_special(0, 112, 0, nullptr); }},
};

INSTANTIATE_TEST_SUITE_P(SlowCommands, CmdsetTimeouts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TimeoutCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// And a standard command does give up at 4000 ms.
class CmdsetStandardTimeout : public cmdset_test::SimFixture {};

TEST_F(CmdsetStandardTimeout, GetHvSupplyGivesUpBeforeALateAnswer) {
  ASSERT_EQ(0, open_usb(0));
  controller().set_fault(0x85, cmdset_test::late_answer(4500));
  uint32_t value = 7;
  EXPECT_EQ(TKUSB_READ_TIMEOUT_ERR, tkcmdset_get_hv_supply(0, 1, &value));
  EXPECT_EQ(0u, value);
}

}  // namespace
