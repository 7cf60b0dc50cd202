// The five limit calculations: the bytes sent, and the controller's figures
// handed back unchanged.
#include <gtest/gtest.h>

#include <functional>

#include "command_support.h"

namespace {

using cmdset_test::Bytes;
using cmdset_test::opcode_of;

// Ratings under which the simulated controller's figures are exact.
vantorsim::Gen2HeadRatings exact_ratings() {
  // The zero droop and thermal resistance remove those terms from the results, so the temperature
  // stays at the ambient 25 and the supply voltage is simply 6 + 2 x 0.5 = 7.
  vantorsim::Gen2HeadRatings ratings;
  ratings.max_current = 20.0f;
  ratings.full_current_width = 500;
  ratings.max_duty = 0.1f;
  ratings.max_average_current = 1.0f;
  ratings.forward_voltage = 6.0f;
  ratings.series_resistance = 0.5f;
  ratings.droop_voltage = 0.0f;
  ratings.thermal_resistance = 0.0f;
  ratings.ambient = 25.0f;
  return ratings;
}

class CmdsetLimits : public cmdset_test::OnEachTransport {
 protected:
  void SetUp() override {
    OnEachTransport::SetUp();
    // Both heads get the same ratings because the cases below use head 1 and head 2.
    gen2().set_head_ratings(1, exact_ratings());
    gen2().set_head_ratings(2, exact_ratings());
  }
};

// One calculation with its expected request. The call stores its result in a local of the test,
// captured by reference, so check means something only after call has run.
struct LimitCase {
  const char* name;
  std::function<uint16_t()> call;
  uint8_t opcode;
  Bytes payload;
  std::function<void()> check;
};

// The expected figures follow from the ratings. Halving the current from 20 to 10 allows four
// times the width, 500 x 4 = 2000. A width of 100000 allows 20 x sqrt(500 / 100000) = 1.414. A
// duty of 0.1 with pulses of 1000 microseconds gives 100 per second. In the payloads the head
// number comes first, then integers and floats with the high byte first, so 10.0 is 41 20 00 00.
TEST_P(CmdsetLimits, RequestsAndFigures) {
  float temperature = 0, current = 0, voltage = 0;
  uint32_t width = 0;
  uint16_t frequency = 0;
  // clang-format off
  const LimitCase cases[] = {
      {"max_width", [&] { return tkcmdset_calc_max_width(0, 1, 10.0f, &width); }, 0xA3,
       {1, 0x41, 0x20, 0x00, 0x00}, [&] { EXPECT_EQ(2000u, width); }},
      {"max_current", [&] { return tkcmdset_calc_max_current(0, 2, 100000, &current); }, 0xA4,
       {2, 0x00, 0x01, 0x86, 0xA0}, [&] { EXPECT_FLOAT_EQ(1.41421356f, current); }},
      {"max_freq", [&] { return tkcmdset_calc_max_freq(0, 1, 1000, 1.0f, &frequency); }, 0xA5,
       {1, 0x00, 0x00, 0x03, 0xE8, 0x3F, 0x80, 0x00, 0x00}, [&] { EXPECT_EQ(100, frequency); }},
      {"led_temp", [&] { return tkcmdset_calc_led_temp(0, 1, 1000, 2.0f, &temperature); }, 0xA2,
       {1, 0x00, 0x00, 0x03, 0xE8, 0x40, 0x00, 0x00, 0x00},
       [&] { EXPECT_EQ(25.0f, temperature); }},
      {"supply_voltage",
       [&] { return tkcmdset_calc_supply_voltage(0, 2, 1000, 2.0f, &voltage); }, 0xA6,
       {2, 0x00, 0x00, 0x03, 0xE8, 0x40, 0x00, 0x00, 0x00}, [&] { EXPECT_EQ(7.0f, voltage); }},
  };
  // clang-format on
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the log for each case makes the single request found below the one this call sent.
    controller().clear_log();
    ASSERT_EQ(0, c.call());
    auto log = requests();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(c.opcode, opcode_of(log[0]));
    // The comparison covers as many leading payload bytes as the case lists.
    EXPECT_EQ(c.payload, cmdset_test::payload_head(log[0], c.payload.size()));
    c.check();
  }
}

TEST_P(CmdsetLimits, RefusedCalculationLeavesTheResult) {
  // All five calls below name head 2, so each meets the missing head.
  gen2().set_head_attached(2, false);
  // The starting values of -1 and 77 differ from zero, so a result that was cleared on failure
  // would be noticed as well as one that was filled in.
  float temperature = -1, current = -1, voltage = -1;
  uint32_t width = 77;
  uint16_t frequency = 77;
  EXPECT_EQ(TKLIGHT_NOT_PRESENT_ERR, tkcmdset_calc_led_temp(0, 2, 1000, 1.0f, &temperature));
  EXPECT_EQ(TKLIGHT_NOT_PRESENT_ERR, tkcmdset_calc_max_current(0, 2, 1000, &current));
  EXPECT_EQ(TKLIGHT_NOT_PRESENT_ERR, tkcmdset_calc_max_width(0, 2, 1.0f, &width));
  EXPECT_EQ(TKLIGHT_NOT_PRESENT_ERR, tkcmdset_calc_max_freq(0, 2, 1000, 1.0f, &frequency));
  EXPECT_EQ(TKLIGHT_NOT_PRESENT_ERR, tkcmdset_calc_supply_voltage(0, 2, 1000, 1.0f, &voltage));
  EXPECT_EQ(-1.0f, temperature);
  EXPECT_EQ(-1.0f, current);
  EXPECT_EQ(-1.0f, voltage);
  EXPECT_EQ(77u, width);
  EXPECT_EQ(77, frequency);
}

CMDSET_ON_EACH_TRANSPORT(CmdsetLimits);

}  // namespace
