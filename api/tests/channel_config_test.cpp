// One output's configuration on both generations, asserted on what the
// simulated controllers received and hold.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include <common/bytes.h>
#include <common/stored_block.h>

#include "api_fixture.h"

namespace {

using vantorsim::Gen2PulseConfig;

// These opcodes are compared with the second byte of each logged request, which is what opcodes()
// collects, and they also select the command that an injected fault hits.
constexpr uint8_t kOpSetPulseConfig = 0xAD;
constexpr uint8_t kOpGetPulseConfig = 0xAE;
constexpr uint8_t kOpSavePulseConfig = 0xAF;
constexpr uint8_t kOpRestoreDefault = 0xB1;
constexpr uint8_t kOpWriteEeprom = 0x54;
constexpr uint8_t kOpReadEeprom = 0x55;
constexpr uint16_t kDefaultBlock = 4096;

// Repeat and off time start at 0, so a test that wants a pulse train sets both afterwards. The
// delay of 20 is fixed; tests rely on it to see whether a delay was kept or dropped.
ChannelConfig make_config(uint8_t input, uint8_t trigger, uint8_t mode, uint32_t width,
                          float current) {
  ChannelConfig config{};
  config.input = input;
  config.trigger = trigger;
  config.mode = mode;
  config.repeat = 0;
  config.pulseDelay = 20;
  config.current = current;
  config.pulseWidth = width;
  config.offTime = 0;
  return config;
}

// A configuration as the controller holds it, with the trigger code in place of input and edge.
// Options 0x61 carry slew code 3 in bits 5 and 6: (0x61 >> 5) & 3 is 3.
Gen2PulseConfig device_config(uint32_t width, float current, uint8_t trigger) {
  Gen2PulseConfig config;
  config.width = width;
  config.delay = 7;
  config.current = current;
  config.trigger = trigger;
  config.options = 0x61;
  return config;
}

// Everything the controller keeps, without the figures it computes on reads.
void expect_same_settings(const Gen2PulseConfig& a, const Gen2PulseConfig& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.delay, b.delay);
  EXPECT_EQ(a.off_time, b.off_time);
  EXPECT_EQ(a.repeat, b.repeat);
  // Compared exactly, without a tolerance: a configuration that was put back must hold the very
  // same float.
  EXPECT_EQ(a.current, b.current);
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.trigger, b.trigger);
  EXPECT_EQ(a.edge, b.edge);
  EXPECT_EQ(a.options, b.options);
}

bool touches_eeprom(const std::vector<uint8_t>& opcodes) {
  for (uint8_t op : opcodes) {
    if (op == kOpReadEeprom || op == kOpWriteEeprom) return true;
  }
  return false;
}

// No controller is opened in SetUp, because each test chooses its generation with open_gen2 or
// open_gen1. Both leave an empty log, so the opcode lists below start with the first request of
// the call under test.
class ChannelSettings : public apitest::ApiFixture {};

TEST_F(ChannelSettings, ArgumentsAreCheckedBeforeAnythingIsSent) {
  open_gen2();
  ChannelConfig record{};
  struct Case {
    const char* call;
    uint16_t status;
    uint16_t expected;
  };
  // The calls run while the array is filled, from top to bottom, so all of them are done before
  // the first comparison. The single request count at the end therefore covers every row.
  const Case cases[] = {
      {"get output 3", api_get_channel_config(0, 3, 2, &record), API_INVALID_CHAN_ERR},
      {"get output 0", api_get_channel_config(0, 0, 2, &record), API_INVALID_CHAN_ERR},
      {"get which 3", api_get_channel_config(0, 1, 3, &record), API_INVALID_CONFIG_TYPE_ERR},
      {"get which 0", api_get_channel_config(0, 1, 0, &record), API_INVALID_CONFIG_TYPE_ERR},
      {"get without record", api_get_channel_config(0, 1, 2, nullptr), TKCMDSET_INVALID_PARAM_ERR},
      {"set output 3", api_set_channel_config(0, 3, 3, &record), API_INVALID_CHAN_ERR},
      {"set which 0", api_set_channel_config(0, 1, 0, &record), API_INVALID_CONFIG_TYPE_ERR},
      {"set which 4", api_set_channel_config(0, 1, 4, &record), API_INVALID_CONFIG_TYPE_ERR},
      {"nochecks output 3", api_set_channel_config_nochecks(0, 3, 2, &record),
       API_INVALID_CHAN_ERR},
      {"nochecks which 8", api_set_channel_config_nochecks(0, 2, 8, &record),
       API_INVALID_CONFIG_TYPE_ERR},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.call;
  EXPECT_EQ(request_count(), 0u);
}

TEST_F(ChannelSettings, DefaultReadPutsTheActiveConfigurationBack) {
  open_gen2();
  // Active and stored configurations differ in width, current and trigger code, so the record
  // shows which of the two was read.
  const Gen2PulseConfig active = device_config(300, 2.0f, 1);
  gen2().set_active_pulse_config(1, active);
  Gen2PulseConfig stored = device_config(400, 3.5f, 5);
  stored.edge = 1;  // falling
  gen2().set_default_pulse_config(1, stored);

  ChannelConfig record{};
  ASSERT_EQ(api_get_channel_config(0, 1, API_CONFIG_DEFAULT, &record), 0);
  // The default is read by making it active for a moment: read the active configuration, restore
  // the default, read that, then write the first one back. Without the first read there would be
  // nothing to put back.
  EXPECT_EQ(opcodes(), (std::vector<uint8_t>{kOpGetPulseConfig, kOpRestoreDefault,
                                             kOpGetPulseConfig, kOpSetPulseConfig}));
  expect_same_settings(gen2().active_pulse_config(1), active);
  EXPECT_EQ(record.pulseWidth, 400u);
  EXPECT_EQ(record.current, 3.5f);
  // Trigger code 5 stands for input 2, and the falling edge, 1 on the device, reads as trigger 0
  // in the API.
  EXPECT_EQ(record.input, 2);
  EXPECT_EQ(record.trigger, 0);
}

TEST_F(ChannelSettings, DefaultReadReportsAFailedPutBack) {
  open_gen2();
  gen2().set_active_pulse_config(1, device_config(300, 2.0f, 1));
  gen2().set_default_pulse_config(1, device_config(400, 3.5f, 5));
  // In a default read the only set command is the final put-back, so this fault leaves the three
  // earlier steps intact. That is why the record still holds the default's width of 400 beside the
  // error.
  controller().set_fault(kOpSetPulseConfig,
                         {vantorsim::FaultKind::ErrorResponse, TKPULSE_MAX_CURRENT_ERR, "", 1});
  ChannelConfig record{};
  // The default stays active: that must not look like a clean read.
  EXPECT_EQ(api_get_channel_config(0, 1, API_CONFIG_DEFAULT, &record), TKPULSE_MAX_CURRENT_ERR);
  EXPECT_EQ(record.pulseWidth, 400u);
}

// The alignment form has no room for the trigger source (its trigger code
// is the form's own), but the edge travels in a field of its own and must
// come back from the active configuration and from the stored default.
TEST_F(ChannelSettings, AlignmentFormIsChosenByWidthAndCurrent) {
  struct Case {
    float current;
    uint8_t trigger;
    uint8_t device_mode;
    uint8_t device_trigger;
    uint8_t read_mode;
  };
  open_gen2();
  // All rows ask for test mode at width 100000, so only the current decides. At 0.1 A the device
  // gets mode 1 with code 200, which reads back as continuous; at 0.25 A it gets mode 0 with code
  // 7, which reads back as test.
  const Case cases[] = {{0.1f, 1, 1, 200, API_MODE_CONTINUOUS},
                        {0.1f, 0, 1, 200, API_MODE_CONTINUOUS},
                        {0.25f, 1, 0, 7, API_MODE_TEST},
                        {0.25f, 0, 0, 7, API_MODE_TEST}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " A, trigger " << int{c.trigger});
    const ChannelConfig record = make_config(1, c.trigger, API_MODE_TEST, 100000, c.current);
    // With both bits set, one call fills the active configuration and the default, so the inner
    // loop can read either without another write.
    ASSERT_EQ(api_set_channel_config(0, 1, API_CONFIG_DEFAULT | API_CONFIG_ACTIVE, &record), 0);
    const Gen2PulseConfig active = gen2().active_pulse_config(1);
    EXPECT_EQ(active.mode, c.device_mode);
    EXPECT_EQ(active.trigger, c.device_trigger);
    for (unsigned which : {API_CONFIG_ACTIVE, API_CONFIG_DEFAULT}) {
      SCOPED_TRACE(which == API_CONFIG_ACTIVE ? "active" : "default");
      ChannelConfig back{};
      ASSERT_EQ(api_get_channel_config(0, 1, static_cast<uint8_t>(which), &back), 0);
      EXPECT_EQ(back.mode, c.read_mode);
      // The record asked for input 1, but neither code 200 nor code 7 names an input, so 0 comes
      // back.
      EXPECT_EQ(back.input, 0);
      EXPECT_EQ(back.trigger, c.trigger);
    }
  }
}

TEST_F(ChannelSettings, DifferentialInputChangesTheTriggerCodeOnOldFirmwareOnly) {
  struct Case {
    int revision;
    uint8_t trigger_code;
  };
  // Revision 9 needs code 6 for a differential input 2, while revision 11 keeps the plain code 5.
  for (const Case& c : {Case{9, 6}, Case{11, 5}}) {
    SCOPED_TRACE(c.revision);
    open_gen2(c.revision);
    const uint8_t slew[2] = {2, 1};
    // Index 1 is input 2, the input that the record below triggers on.
    uint8_t differential[2] = {0, 1};
    ASSERT_EQ(api_set_configuration(0, slew, differential, 0, 0), 0);
    const ChannelConfig record = make_config(2, 1, API_MODE_PULSED, 100, 1.0f);
    ASSERT_EQ(api_set_channel_config(0, 2, API_CONFIG_ACTIVE, &record), 0);
    const Gen2PulseConfig active = gen2().active_pulse_config(2);
    EXPECT_EQ(active.trigger, c.trigger_code);
    // Bits 5 and 6 of the options hold the slew code; output 2 takes slew[1], which is 1.
    EXPECT_EQ((active.options >> 5) & 3, 1);  // output 2's slew rate
    // The next open_gen2 destroys this simulator, so the port is closed while its controller still
    // exists.
    api_shutdown(0);
  }
}

// Pump hook that counts its calls in the int behind context, which must outlive the time the hook
// is set.
int count_calls(void* context) {
  ++*static_cast<int*>(context);
  return 0;
}

TEST_F(ChannelSettings, FailedActiveWriteWaitsThenPutsThePreviousBack) {
  open_gen2();
  // Every write carries the output's slew rate: make it the one of previous.
  const uint8_t slew[2] = {3, 3};
  uint8_t differential[2] = {0, 0};
  ASSERT_EQ(api_set_configuration(0, slew, differential, 0, 0), 0);
  clear_log();
  // The slew code in this configuration's options is 3, matching the rates set above. With another
  // rate the write that puts it back would change the options, and the comparison at the end would
  // fail.
  const Gen2PulseConfig previous = device_config(300, 2.0f, 1);
  gen2().set_active_pulse_config(1, previous);
  int pump_calls = 0;
  // TearDown removes the hook before it shuts the ports down, so the hook is not called with the
  // address of this local after the test body has ended.
  api_set_pump_hook(count_calls, &pump_calls);
  // Only the first set command may fail: the second one is the put-back, and it has to succeed for
  // the final comparison to hold.
  controller().set_fault(kOpSetPulseConfig,
                         {vantorsim::FaultKind::ErrorResponse, TKPULSE_MAX_CURRENT_ERR, "", 1});

  const ChannelConfig record = make_config(2, 1, API_MODE_PULSED, 100, 19.0f);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(api_set_channel_config(0, 1, API_CONFIG_ACTIVE, &record), TKPULSE_MAX_CURRENT_ERR);
  const int64_t waited = apitest::elapsed_ms(start);
  // The lower bound proves that the call really waited before the put-back, and the upper one
  // leaves slack for a busy machine. The hook count shows that the caller's pump kept running in
  // the meantime.
  EXPECT_GE(waited, 1800);
  EXPECT_LE(waited, 3500);
  EXPECT_GT(pump_calls, 0);
  // The second set is the put-back. Its source has to be read before the first set.
  EXPECT_EQ(opcodes(), (std::vector<uint8_t>{kOpGetPulseConfig, kOpGetPulseConfig,
                                             kOpSetPulseConfig, kOpSetPulseConfig}));
  expect_same_settings(gen2().active_pulse_config(1), previous);
}

TEST_F(ChannelSettings, BothBitsWriteAndSaveWithoutTouchingTheEeprom) {
  open_gen2();
  const ChannelConfig record = make_config(1, 0, API_MODE_PULSED, 250, 4.0f);
  ASSERT_EQ(api_set_channel_config(0, 2, API_CONFIG_DEFAULT | API_CONFIG_ACTIVE, &record), 0);
  // The save command stores what is active as the default, so the set must come first. Comparing
  // the whole list also rules out the two EEPROM opcodes.
  EXPECT_EQ(opcodes(), (std::vector<uint8_t>{kOpGetPulseConfig, kOpGetPulseConfig,
                                             kOpSetPulseConfig, kOpSavePulseConfig}));
  const Gen2PulseConfig active = gen2().active_pulse_config(2);
  EXPECT_EQ(active.width, 250u);
  EXPECT_EQ(active.trigger, 1);
  // Trigger 0 in the record is the falling edge, which the device stores as 1.
  EXPECT_EQ(active.edge, 1);
  expect_same_settings(gen2().default_pulse_config(2), active);
}

TEST_F(ChannelSettings, DefaultOnlyRewritesItsEntryOfTheDefaultBlock) {
  open_gen2();
  // Marks in the bytes the library must keep: bytes 2-5, output 1's entry
  // after its first 28 bytes, and output 2's entry.
  std::vector<uint8_t> block = gen2().eeprom_read(kDefaultBlock, 128);
  // Bytes 38 to 66 get their own index as value, so an entry that was moved, cleared or
  // overwritten shows up in the comparison below.
  for (size_t i = 6 + 32; i < 6 + 61; ++i) block[i] = static_cast<uint8_t>(i);
  // The block must carry a matching CRC again before the library reads it, or the marks would make
  // it invalid.
  common::stored_block_seal(block.data(), block.size());
  gen2().eeprom_write(kDefaultBlock, block);
  const Gen2PulseConfig active_before = gen2().active_pulse_config(1);

  const ChannelConfig record = make_config(2, 1, API_MODE_PULSED, 123, 1.5f);
  ASSERT_EQ(api_set_channel_config(0, 1, API_CONFIG_DEFAULT, &record), 0);

  const std::vector<uint8_t> after = gen2().eeprom_read(kDefaultBlock, 128);
  EXPECT_TRUE(common::stored_block_crc_valid(after.data(), after.size()));
  // Bytes 0 and 1 are left out because the CRC there changes with the content.
  EXPECT_TRUE(std::equal(after.begin() + 2, after.begin() + 6, block.begin() + 2));
  // Only the 28 bytes from offset 6 on may change; everything from byte 34 to the end has to be as
  // before.
  EXPECT_TRUE(std::equal(after.begin() + 6 + 28, after.end(), block.begin() + 6 + 28));
  // Positions within the entry: width at 0, current at 20 and trigger code at 25, with numbers in
  // big-endian order.
  EXPECT_EQ(common::load_be32(after.data() + 6), 123u);
  EXPECT_EQ(common::load_be32(after.data() + 6 + 20), 0x3FC00000u);  // 1.5 A
  EXPECT_EQ(after[6 + 25], 5);                                       // input 2

  // A default-only write edits the stored block directly, so the running output must not notice
  // it.
  expect_same_settings(gen2().active_pulse_config(1), active_before);
  EXPECT_EQ(gen2().default_pulse_config(1).width, 123u);
}

TEST_F(ChannelSettings, UncheckedDefaultWriteSavesThroughTheActiveConfiguration) {
  open_gen2();
  const Gen2PulseConfig previous = device_config(300, 2.0f, 1);
  gen2().set_active_pulse_config(1, previous);
  const ChannelConfig record = make_config(0, 1, API_MODE_CONTINUOUS, 222, 1.0f);
  ASSERT_EQ(api_set_channel_config_nochecks(0, 1, API_CONFIG_DEFAULT, &record), 0);
  // Unlike the checked call, this one makes the record active, saves it as the default and then
  // writes the previous configuration back. In between, the output really holds the new settings.
  EXPECT_EQ(opcodes(), (std::vector<uint8_t>{kOpGetPulseConfig, kOpSetPulseConfig,
                                             kOpSavePulseConfig, kOpSetPulseConfig}));
  EXPECT_EQ(gen2().default_pulse_config(1).width, 222u);
  EXPECT_EQ(gen2().default_pulse_config(1).mode, 2);
  expect_same_settings(gen2().active_pulse_config(1), previous);
  EXPECT_FALSE(touches_eeprom(opcodes()));
}

TEST_F(ChannelSettings, FirstGenerationPulseTrainUsesTheRepeatCommand) {
  open_gen1();
  // The mode asked for is pulsed, not train. A repeat count above 1 is what turns it into a train,
  // and so it also reads back as API_MODE_TRAIN.
  ChannelConfig record = make_config(1, 1, API_MODE_PULSED, 80, 2.0f);
  record.repeat = 5;
  record.offTime = 900;
  ASSERT_EQ(api_set_channel_config(0, 1, API_CONFIG_ACTIVE, &record), 0);
  const vantorsim::Gen1Output output = gen1().output(1);
  EXPECT_EQ(output.mode, vantorsim::Gen1RunMode::Train);
  EXPECT_EQ(output.count, 5);
  EXPECT_EQ(output.off_time, 900u);

  ChannelConfig back{};
  ASSERT_EQ(api_get_channel_config(0, 1, API_CONFIG_ACTIVE, &back), 0);
  EXPECT_EQ(back.mode, API_MODE_TRAIN);
  EXPECT_EQ(back.repeat, 5u);
  EXPECT_EQ(back.pulseWidth, 80u);
  EXPECT_EQ(back.input, 1);
}

TEST_F(ChannelSettings, FirstGenerationTriggerMapsFollowBothOutputs) {
  open_gen1();
  const ChannelConfig first = make_config(1, 1, API_MODE_PULSED, 80, 2.0f);
  ASSERT_EQ(api_set_channel_config(0, 1, API_CONFIG_ACTIVE, &first), 0);
  const ChannelConfig second = make_config(1, 0, API_MODE_PULSED, 90, 2.0f);
  ASSERT_EQ(api_set_channel_config(0, 2, API_CONFIG_ACTIVE, &second), 0);
  // Each input has one map for both outputs. Mask 3 is bit 0 for output 1 plus bit 1 for output 2,
  // and the edge is the falling one of the second write, although output 1 asked for rising.
  EXPECT_EQ(gen1().trigger_map(1), (vantorsim::Gen1TriggerMap{3, 0}));
  EXPECT_EQ(gen1().trigger_map(2), (vantorsim::Gen1TriggerMap{0, 0}));
}

TEST_F(ChannelSettings, FirstGenerationTestModeRunsOnTheInternalTrigger) {
  open_gen1();
  const ChannelConfig record = make_config(2, 1, API_MODE_TEST, 60, 1.0f);
  ASSERT_EQ(api_set_channel_config(0, 2, API_CONFIG_ACTIVE, &record), 0);
  EXPECT_EQ(gen1().output(2).mode, vantorsim::Gen1RunMode::Internal);
  // The record asks for a delay of 20, but the internal trigger runs without one.
  EXPECT_EQ(gen1().output(2).delay, 0);
  ChannelConfig back{};
  ASSERT_EQ(api_get_channel_config(0, 2, API_CONFIG_ACTIVE, &back), 0);
  EXPECT_EQ(back.mode, API_MODE_TEST);
}

TEST_F(ChannelSettings, FirstGenerationDefaultRoundTrip) {
  open_gen1();
  // The 256-byte default block starts at EEPROM address 512. Output 2's entry begins at byte 136
  // of it, so 138 is its mode code and 139 its slew rate.
  const std::vector<uint8_t> before = gen1().eeprom_read(512, 256);
  ChannelConfig record = make_config(2, 0, API_MODE_CONTINUOUS, 4321, 0.5f);
  ASSERT_EQ(api_set_channel_config(0, 2, API_CONFIG_DEFAULT, &record), 0);
  const std::vector<uint8_t> after = gen1().eeprom_read(512, 256);
  EXPECT_EQ(after[136], 2);            // output 2's trigger source
  EXPECT_EQ(after[138], 5);            // continuous
  EXPECT_EQ(after[139], before[139]);  // its slew rate is kept
  // Everything ahead of output 2's entry, output 1's settings included, must survive; bytes 0 and
  // 1 are left out of the comparison.
  EXPECT_TRUE(std::equal(before.begin() + 2, before.begin() + 136, after.begin() + 2));

  ChannelConfig back{};
  ASSERT_EQ(api_get_channel_config(0, 2, API_CONFIG_DEFAULT, &back), 0);
  EXPECT_EQ(back.input, 2);
  EXPECT_EQ(back.trigger, 0);
  EXPECT_EQ(back.mode, API_MODE_CONTINUOUS);
  EXPECT_EQ(back.pulseWidth, 4321u);
  EXPECT_EQ(back.current, 0.5f);
  EXPECT_EQ(back.pulseDelay, 20);
}

TEST_F(ChannelSettings, FirstGenerationDefaultOfAnInvalidBlockIsRefused) {
  open_gen1();
  gen1().eeprom_write(512 + 3, {9});  // format number 9
  // The width of 77 is a marker: a refused read must leave the caller's record as it was.
  ChannelConfig record = make_config(1, 1, 1, 77, 7.0f);
  EXPECT_EQ(api_get_channel_config(0, 1, API_CONFIG_DEFAULT, &record), API_INVALID_CONFIG_CRC_ERR);
  EXPECT_EQ(record.pulseWidth, 77u);
}

}  // namespace
