/*
 * Pins down the conversions between the API's ChannelConfig and the forms the two controller
 * generations use, without any controller. For the second generation these are the pulse record,
 * its trigger and slew codes and the 28-byte default entry. For the first they are mode codes, the
 * stored entry and the trigger maps that combine both outputs. Most tests walk a table of inputs
 * and expected values, and the byte-level ones fill the buffer with a marker first, so that a
 * write outside the intended fields shows.
 */
#include "channel_convert.h"

#include <gtest/gtest.h>

#include <cstring>

#include <common/bytes.h>

namespace vantorlib {
namespace {

// Delay 12 and off time 700 are fixed and differ from each other, so swapped fields would be
// noticed.
ChannelConfig make_config(uint8_t input, uint8_t trigger, uint8_t mode, uint32_t repeat,
                          uint32_t width, float current) {
  ChannelConfig config{};
  config.input = input;
  config.trigger = trigger;
  config.mode = mode;
  config.repeat = repeat;
  config.pulseDelay = 12;
  config.current = current;
  config.pulseWidth = width;
  config.offTime = 700;
  return config;
}

struct ToRecordCase {
  const char* name;
  ChannelConfig config;
  uint8_t mode;
  uint8_t trigger_code;
  uint8_t edge;
};

TEST(ChannelConvert, ToPulseRecordChoosesModeTriggerAndEdge) {
  // The last three columns are mode, trigger code and edge. Input 1 gives code 1, input 2 code 5,
  // the internal trigger 7 and the alignment form 200. The edge is the reverse of the API's
  // trigger: rising, 1 there, becomes 0.
  const ToRecordCase cases[] = {
      {"pulsed on input 1 rising", make_config(1, 1, 0, 0, 50, 1.0f), 0, 1, 0},
      {"pulsed on input 2 falling", make_config(2, 0, 0, 0, 50, 1.0f), 0, 5, 1},
      {"no input", make_config(0, 1, 0, 0, 50, 1.0f), 0, 0, 0},
      {"input out of range", make_config(3, 1, 0, 0, 50, 1.0f), 0, 0, 0},
      {"pulse train stays mode 0", make_config(1, 1, 1, 5, 50, 1.0f), 0, 1, 0},
      {"continuous", make_config(2, 1, 2, 0, 50, 1.0f), 2, 5, 0},
      {"test is internal trigger", make_config(1, 1, 3, 0, 50, 1.0f), 0, 7, 0},
      {"alignment form", make_config(1, 1, 3, 0, 100000, 0.1f), 1, 200, 0},
      {"0.2f widened is above 0.2: not alignment", make_config(0, 1, 3, 0, 100000, 0.2f), 0, 7, 0},
      {"alignment at 0.15 A", make_config(2, 0, 3, 0, 100000, 0.15f), 1, 200, 1},
      {"too much current for alignment", make_config(0, 1, 3, 0, 100000, 0.25f), 0, 7, 0},
      {"other width for alignment", make_config(0, 1, 3, 0, 100001, 0.1f), 0, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tkcmdset_pulse_config record = to_pulse_record(c.config);
    EXPECT_EQ(record.mode, c.mode);
    EXPECT_EQ(record.trigger_code, c.trigger_code);
    EXPECT_EQ(record.edge, c.edge);
    // A new record starts with slew code 3 in bits 5 and 6; set_slew_code replaces it later.
    EXPECT_EQ(record.option_bits, 0x61);
    EXPECT_EQ(record.width, c.config.pulseWidth);
    EXPECT_EQ(record.delay, 12u);
    EXPECT_EQ(record.off_time, 700u);
    EXPECT_EQ(record.reserved, 0u);
    EXPECT_EQ(record.repeat_count, c.config.repeat);
    EXPECT_EQ(record.current, c.config.current);
  }
}

struct FromRecordCase {
  const char* name;
  uint8_t mode;
  uint8_t trigger_code;
  uint8_t edge;
  uint32_t repeat;
  uint8_t want_input;
  uint8_t want_trigger;
  uint8_t want_mode;
};

TEST(ChannelConvert, FromPulseRecordDecodesInputAndMode) {
  // The mode is decided in a fixed order: code 7 means test even with repeat 9, then a repeat
  // above 1 means a train even in device mode 2, and only then does the device mode count.
  const FromRecordCase cases[] = {
      {"input 1", 0, 1, 0, 0, 1, 1, 0},
      {"input 1 differential", 0, 4, 1, 0, 1, 0, 0},
      {"input 2", 0, 5, 0, 1, 2, 1, 0},
      {"input 2 differential", 0, 6, 0, 0, 2, 1, 0},
      {"internal trigger wins over repeat", 0, 7, 0, 9, 0, 1, 3},
      {"repeat above 1 is a train", 2, 1, 0, 2, 1, 1, 1},
      {"continuous", 2, 5, 0, 1, 2, 1, 2},
      {"alignment reads as continuous", 1, 200, 0, 0, 0, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tkcmdset_pulse_config record{};
    record.mode = c.mode;
    record.trigger_code = c.trigger_code;
    record.edge = c.edge;
    record.repeat_count = c.repeat;
    record.delay = 0x12345;
    const ChannelConfig config = from_pulse_record(record);
    EXPECT_EQ(config.input, c.want_input);
    EXPECT_EQ(config.trigger, c.want_trigger);
    EXPECT_EQ(config.mode, c.want_mode);
    EXPECT_EQ(config.pulseDelay, 0x2345);  // low 16 bits
  }
}

TEST(ChannelConvert, SlewCodeReplacesBitsFiveAndSixOnly) {
  tkcmdset_pulse_config record{};
  record.option_bits = 0xFF;
  set_slew_code(&record, 1);
  // Clearing bits 5 and 6 of 0xFF leaves 0x9F, and code 1 adds 0x20, which gives 0xBF.
  EXPECT_EQ(record.option_bits, 0xBF);
  EXPECT_EQ(slew_code_of(record), 1);
  set_slew_code(&record, 6);  // only two bits survive
  // 6 is binary 110, and its low two bits are 2.
  EXPECT_EQ(slew_code_of(record), 2);
  EXPECT_EQ(record.option_bits & 0x9F, 0x9F);
}

TEST(ChannelConvert, TriggerCodeFollowsDifferentialInputs) {
  struct Case {
    uint8_t code;
    bool diff1;
    bool diff2;
    uint8_t want;
  };
  // Codes 1 and 4 are input 1 plain and differential, 5 and 6 the same for input 2. The change
  // works both ways and looks only at the flag of the code's own input; 7 and 200 name no input
  // and pass unchanged.
  const Case cases[] = {
      {1, true, false, 4},  {4, false, true, 1}, {5, false, true, 6}, {6, true, false, 5},
      {1, false, false, 1}, {5, true, true, 6},  {7, true, true, 7},  {200, true, true, 200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(adjust_trigger_code(c.code, c.diff1, c.diff2), c.want)
        << "code " << int{c.code} << " diff " << c.diff1 << c.diff2;
  }
}

TEST(ChannelConvert, DefaultEntryIsBigEndianRecordHead) {
  tkcmdset_pulse_config record{};
  record.width = 0x01020304;
  record.delay = 5;
  record.off_time = 6;
  record.reserved = 0xFFFFFFFF;  // never stored
  record.repeat_count = 7;
  record.current = 1.5f;
  record.mode = 2;
  record.trigger_code = 6;
  record.edge = 1;
  record.option_bits = 0x41;
  // One byte longer than the entry: the marker in the last byte shows whether the encoder writes
  // past its end.
  uint8_t entry[kDefaultEntryBytes + 1];
  std::memset(entry, 0xEE, sizeof entry);
  encode_default_entry(record, entry);
  // Bytes 12 to 15 are the reserved field and stay 0 although the record holds all ones. 1.5f is
  // 0x3FC00000, stored from byte 20 on.
  const uint8_t want[kDefaultEntryBytes] = {1, 2, 3, 4, 0, 0, 0,    5,    0, 0, 0, 6, 0, 0,
                                            0, 0, 0, 0, 0, 7, 0x3F, 0xC0, 0, 0, 2, 6, 1, 0x41};
  EXPECT_EQ(std::memcmp(entry, want, sizeof want), 0);
  EXPECT_EQ(entry[kDefaultEntryBytes], 0xEE);
}

TEST(ChannelConvert, FirstGenerationModeCodes) {
  // Indexed by API mode: pulsed, train, continuous, test.
  const uint8_t codes[] = {1, 33, 5, 8};
  for (uint8_t mode = 0; mode < 4; ++mode) {
    uint8_t code = 0;
    ASSERT_TRUE(gen1_mode_code(mode, &code));
    EXPECT_EQ(code, codes[mode]);
    // Starts at a value that is no mode, so a conversion that leaves it unset fails for mode 0
    // too.
    uint8_t back = 99;
    ASSERT_TRUE(gen1_mode_from_code(code, &back));
    EXPECT_EQ(back, mode);
  }
  uint8_t unused = 0;
  EXPECT_FALSE(gen1_mode_code(4, &unused));
  EXPECT_FALSE(gen1_mode_from_code(2, &unused));
}

TEST(ChannelConvert, FirstGenerationNormalisesModeByRepeat) {
  struct Case {
    uint8_t mode;
    uint32_t repeat;
    uint8_t want;
  };
  // Columns are mode, repeat and expected mode. A repeat above 1 turns the other modes into a
  // train, and a train with repeat 0 or 1 falls back to pulsed. Continuous and test otherwise stay
  // as they are.
  const Case cases[] = {
      {0, 5, 1}, {2, 2, 1}, {3, 9, 1}, {1, 1, 0}, {1, 0, 0}, {2, 1, 2}, {3, 0, 3},
  };
  for (const auto& c : cases) {
    ChannelConfig config{};
    config.mode = c.mode;
    config.repeat = c.repeat;
    EXPECT_EQ(normalise_gen1_mode(config).mode, c.want)
        << "mode " << int{c.mode} << " repeat " << c.repeat;
  }
}

TEST(ChannelConvert, FirstGenerationEntryRoundTripKeepsOtherBytes) {
  uint8_t entry[kGen1EntryBytes];
  // The marker shows which bytes the encoder leaves alone; bytes 4 and 22 must still hold it
  // afterwards.
  std::memset(entry, 0xAA, sizeof entry);
  ChannelConfig config = make_config(2, 1, 1, 0x12345, 250, 0.75f);
  encode_gen1_entry(config, entry);
  EXPECT_EQ(entry[0], 2);
  EXPECT_EQ(entry[2], 33);
  EXPECT_EQ(entry[kGen1SlewOffset], 0xAA);  // slew rate belongs to the device settings
  EXPECT_EQ(entry[4], 0xAA);
  EXPECT_EQ(common::load_be16(entry + 20), 0x2345);  // repeat keeps its low 16 bits
  EXPECT_EQ(entry[22], 0xAA);

  const ChannelConfig back = decode_gen1_entry(entry);
  EXPECT_EQ(back.input, 2);
  EXPECT_EQ(back.trigger, 1);
  EXPECT_EQ(back.mode, 1);
  EXPECT_EQ(back.repeat, 0x2345u);
  EXPECT_EQ(back.pulseDelay, 12);
  EXPECT_EQ(back.current, 0.75f);
  EXPECT_EQ(back.pulseWidth, 250u);
  EXPECT_EQ(back.offTime, 700u);
}

TEST(ChannelConvert, FirstGenerationEntryWithUnknownCodesReadsAsNoneAndPulsed) {
  uint8_t entry[kGen1EntryBytes] = {};
  // Neither 7 as a source nor 2 as a mode code is known. Decoding has no way to report that, so it
  // falls back to input 0 and mode 0.
  entry[0] = 7;
  entry[2] = 2;
  const ChannelConfig config = decode_gen1_entry(entry);
  EXPECT_EQ(config.input, 0);
  EXPECT_EQ(config.mode, 0);
}

TEST(ChannelConvert, TriggerMapsCollectOutputsThatReactToTriggers) {
  struct Case {
    const char* name;
    ChannelConfig pair[2];
    TriggerMaps want;
  };
  // Masks and edges are indexed by input, while the bits of a mask stand for outputs. In the
  // second case output 1 listens to input 2 and output 2 to input 1, so mask[0] is 2 and mask[1]
  // is 1.
  const Case cases[] = {
      {"both pulsed on input 1, output 2's edge wins",
       {make_config(1, 1, 0, 0, 1, 1), make_config(1, 0, 0, 0, 1, 1)},
       {{3, 0}, {0, 0}}},
      {"one per input",
       {make_config(2, 1, 1, 0, 1, 1), make_config(1, 0, 0, 0, 1, 1)},
       {{2, 1}, {0, 1}}},
      {"continuous and test are not mapped",
       {make_config(1, 1, 2, 0, 1, 1), make_config(2, 1, 3, 0, 1, 1)},
       {{0, 0}, {0, 0}}},
      {"no input",
       {make_config(0, 1, 0, 0, 1, 1), make_config(0, 1, 0, 0, 1, 1)},
       {{0, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TriggerMaps maps = build_trigger_maps(c.pair);
    EXPECT_EQ(maps.mask[0], c.want.mask[0]);
    EXPECT_EQ(maps.mask[1], c.want.mask[1]);
    EXPECT_EQ(maps.edge[0], c.want.edge[0]);
    EXPECT_EQ(maps.edge[1], c.want.edge[1]);
  }
}

}  // namespace
}  // namespace vantorlib
