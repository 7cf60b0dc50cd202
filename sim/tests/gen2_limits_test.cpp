/*
 * Checks the limits the second-generation model works out for a pulse: the widest pulse, largest
 * current, highest rate, LED temperature and supply voltage. The fixture wraps one opcode for each
 * figure, all for output 1, and sends it through ok, which expects success. Most tests compare
 * figures with one another or with the head's ratings instead of fixed numbers, so they hold if
 * the ratings change moderately. Refusals bypass the helpers and look at the status directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gen2_wire.h"

using gen2test::Bytes;

namespace {

class Gen2Limits : public ::testing::Test {
 protected:
  uint32_t max_width(float current) {
    return gen2test::be32_at(ok(163, Bytes().u8(1).f32(current)), 0);
  }
  float max_current(uint32_t width) {
    return gen2test::f32_at(ok(164, Bytes().u8(1).be32(width)), 0);
  }
  uint16_t max_freq(uint32_t width, float current) {
    return common::load_be16(ok(165, Bytes().u8(1).be32(width).f32(current)).data());
  }
  float led_temp(uint32_t width, float current) {
    return gen2test::f32_at(ok(162, Bytes().u8(1).be32(width).f32(current)), 0);
  }
  float supply(uint32_t width, float current) {
    return gen2test::f32_at(ok(166, Bytes().u8(1).be32(width).f32(current)), 0);
  }

  // Expects success but still returns after a refusal. The resize to four bytes lets the helpers
  // read without running past the end, even for the two-byte rate answer or an error.
  std::vector<uint8_t> ok(uint8_t opcode, std::vector<uint8_t> payload) {
    gen2test::Reply reply = gen2test::tcp(*model, opcode, payload);
    EXPECT_EQ(reply.status, 0) << "opcode " << int{opcode};
    reply.payload.resize(4);
    return reply.payload;
  }

  std::unique_ptr<vantorsim::Gen2Model> model = vantorsim::make_gen2_model();
};

TEST_F(Gen2Limits, WidthAndCurrentTradeAgainstEachOther) {
  // Rising currents give falling widths, and the largest current for the
  // largest width at a current gives back that current.
  const float currents[] = {0.2f, 1.0f, 5.0f, 20.0f};
  // The largest possible value lets the first current pass the comparison, as it has no
  // predecessor.
  uint32_t previous = UINT32_MAX;
  for (float current : currents) {
    uint32_t width = max_width(current);
    EXPECT_LE(width, previous) << current;
    previous = width;
    // At the rated width several currents can share one answer, so the way back to the current is
    // defined only below it.
    if (width < model->head_ratings(1).max_width) {
      EXPECT_NEAR(max_current(width), current, 0.01f);
    }
  }
  // The loop also accepts equal widths, so this strict comparison is what proves that they really
  // fall.
  EXPECT_LT(max_width(20.0f), max_width(1.0f));
  EXPECT_FLOAT_EQ(max_current(1), model->head_ratings(1).max_current);  // never above the rating
  EXPECT_LT(max_current(100000), max_current(100));
}

TEST_F(Gen2Limits, RateFallsAndHeatRisesWithWidthAndCurrent) {
  struct Pulse {
    uint32_t width;
    float current;
  };
  // Each row is a longer or stronger pulse than the one before.
  const Pulse rows[] = {{10, 0.5f}, {100, 0.5f}, {100, 2.0f}, {400, 2.0f}, {400, 10.0f}};
  // Starts at 1 because each row is compared with the one before it. Neighbouring rows differ in
  // width or in current, never in both, so a failure points to one cause.
  for (size_t i = 1; i < std::size(rows); ++i) {
    const Pulse& a = rows[i - 1];
    const Pulse& b = rows[i];
    SCOPED_TRACE(::testing::Message() << b.width << " us at " << b.current << " A");
    // The rate never rises, and falls with every longer pulse.
    if (b.width > a.width) {
      EXPECT_LT(max_freq(b.width, b.current), max_freq(a.width, a.current));
    } else {
      EXPECT_LE(max_freq(b.width, b.current), max_freq(a.width, a.current));
    }
    // Temperature and supply must rise strictly at every step, even where a higher current may
    // leave the rate unchanged.
    EXPECT_GT(led_temp(b.width, b.current), led_temp(a.width, a.current));
    EXPECT_GT(supply(b.width, b.current), supply(a.width, a.current));
  }
  // Above the average-current knee the duty limit, and so the rate, falls.
  EXPECT_LT(max_freq(100, 20.0f), max_freq(100, 10.0f));
  // The rate keeps the duty cycle within the head's limit.
  EXPECT_LE(max_freq(400, 2.0f) * 400e-6, model->head_ratings(1).max_duty);
  // A pulse this small adds almost no heat, so the figure should rest on the ambient temperature;
  // the 0.01 allows for rounding.
  EXPECT_GT(led_temp(1, 0.01f), model->head_ratings(1).ambient - 0.01f);
}

TEST_F(Gen2Limits, HeadRatingsDriveTheFigures) {
  // Only the current rating is lowered, and only for output 2.
  vantorsim::Gen2HeadRatings weak;
  weak.max_current = 5.0f;
  model->set_head_ratings(2, weak);
  // At a width of 1 the rating itself is the limit, so exactly 5 A comes back.
  EXPECT_FLOAT_EQ(gen2test::f32_at(gen2test::tcp(*model, 164, Bytes().u8(2).be32(1)).payload, 0),
                  5.0f);
  EXPECT_EQ(gen2test::tcp(*model, 163, Bytes().u8(2).f32(6.0f)).status, 65177);
  // The same 6 A that output 2 refuses is accepted on output 1, so ratings are kept for each
  // output separately.
  EXPECT_EQ(gen2test::tcp(*model, 163, Bytes().u8(1).f32(6.0f)).status, 0);
}

TEST_F(Gen2Limits, ImpossibleRequestsAreRefused) {
  struct Case {
    uint8_t opcode;
    std::vector<uint8_t> payload;
    uint16_t status;
  };
  // The code tells the reason: 65170 for the output, 65014 for a value that is not positive, 65176
  // for too wide and 65177 for too much current. 0xFFFFFF9C would be -100 if signed, but it is
  // read as a huge width. NaN fails every ordered comparison, so a plain test for zero or less
  // would miss it.
  const Case cases[] = {
      {163, Bytes().u8(3).f32(1.0f), 65170},  // no output 3
      {163, Bytes().u8(1).f32(0.0f), 65014},  // no current
      {163, Bytes().u8(1).f32(-2.0f), 65014},
      {163, Bytes().u8(1).f32(std::nanf("")), 65014},
      {164, Bytes().u8(1).be32(0), 65014},           // no width
      {164, Bytes().u8(1).be32(0xFFFFFF9C), 65176},  // a "negative" width
      {165, Bytes().u8(1).be32(0).f32(1.0f), 65014},
      {162, Bytes().u8(0).be32(100).f32(1.0f), 65170},
      {166, Bytes().u8(1).be32(100).f32(30.0f), 65177},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "opcode " << int{c.opcode});
    EXPECT_EQ(gen2test::tcp(*model, c.opcode, c.payload).status, c.status);
  }
}

TEST_F(Gen2Limits, AbsentHeadHasNoLimits) {
  model->set_head_attached(1, false);
  // This request succeeds with a head attached, so the refusal comes from its absence alone.
  // Output 2 goes on answering below.
  EXPECT_EQ(gen2test::tcp(*model, 163, Bytes().u8(1).f32(1.0f)).status, 65185);
  model->set_absent_code(65434);
  EXPECT_EQ(gen2test::tcp(*model, 165, Bytes().u8(1).be32(100).f32(1.0f)).status, 65434);
  EXPECT_EQ(gen2test::tcp(*model, 163, Bytes().u8(2).f32(1.0f)).status, 0);
}

}  // namespace
