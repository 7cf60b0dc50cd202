// Device-wide settings, light data, stored and user data, and the thin
// routes, against both simulated generations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <common/stored_block.h>

#include "api_fixture.h"

namespace {

// Checks the device-wide interface calls by what they return and by what they leave in the
// simulated controller. A test opens port 0 on one generation with open_gen2 or open_gen1, makes
// its calls, then reads EEPROM images, pulse configurations or the request log through gen2(),
// gen1(), opcodes() and request_count(). Where the settings live depends on the generation and its
// firmware revision, so the same set and get calls are tried against several layouts. Refused
// calls are also checked for sending nothing. The three opcodes below serve to check the order of
// a read, change and save sequence.
constexpr uint8_t kOpSetPulseConfig = 0xAD;
constexpr uint8_t kOpGetPulseConfig = 0xAE;
constexpr uint8_t kOpSavePulseConfig = 0xAF;

class Device : public apitest::ApiFixture {};

TEST_F(Device, NewFirmwareKeepsSettingsInTheirBlocks) {
  open_gen2(12);
  const uint8_t slew[2] = {1, 2};
  uint8_t differential[2] = {0, 1};
  ASSERT_EQ(api_set_configuration(0, slew, differential, 1, 0), 0);
  // The settings are spread over two blocks: the limit goes to byte 71 of the 128 bytes at 0,
  // while slew codes and differential flags go to bytes 24 to 27 of the 64 bytes at 128.
  const std::vector<uint8_t> manufacturing = gen2().eeprom_read(0, 128);
  const std::vector<uint8_t> extended = gen2().eeprom_read(128, 64);
  EXPECT_EQ(manufacturing[71], 1);
  EXPECT_EQ(std::vector<uint8_t>(extended.begin() + 24, extended.begin() + 28),
            (std::vector<uint8_t>{1, 2, 0, 1}));
  // Each block carries its own CRC, so changing a byte in either one means that block has to be
  // sealed again.
  EXPECT_TRUE(common::stored_block_crc_valid(manufacturing.data(), 128));
  EXPECT_TRUE(common::stored_block_crc_valid(extended.data(), 64));

  // The nines are values the call must overwrite; with zeros, an untouched spare would pass
  // unnoticed.
  uint8_t got_slew[2] = {}, got_differential[2] = {}, limit = 9, spare = 9;
  ASSERT_EQ(api_get_configuration(0, got_slew, got_differential, &limit, &spare), 0);
  EXPECT_EQ(got_slew[0], 1);
  EXPECT_EQ(got_slew[1], 2);
  EXPECT_EQ(got_differential[0], 0);
  EXPECT_EQ(got_differential[1], 1);
  EXPECT_EQ(limit, 1);
  EXPECT_EQ(spare, 0);
}

TEST_F(Device, OldFirmwareKeepsSettingsInThePulseConfigurations) {
  open_gen2(8);
  for (int output = 1; output <= 2; ++output) {
    vantorsim::Gen2PulseConfig config;
    config.width = 100;
    config.current = 1.0f;
    config.trigger = 5;  // input 2
    // Bits 5 and 6 hold the slew code, so 0x61 is code 3 with bit 0 set. Code 3 differs from both
    // codes requested below, so the change shows on either output.
    config.options = 0x61;
    gen2().set_active_pulse_config(output, config);
  }
  const uint8_t slew[2] = {1, 2};
  uint8_t differential[2] = {0, 1};
  ASSERT_EQ(api_set_configuration(0, slew, differential, 0, 0), 0);
  EXPECT_EQ(gen2().eeprom_read(128, 64)[24], 3);  // the settings block is not used
  for (int output = 1; output <= 2; ++output) {
    SCOPED_TRACE(output);
    const vantorsim::Gen2PulseConfig active = gen2().active_pulse_config(output);
    // Only the two slew bits may change: 0x61 becomes 0x21 on output 1 (code 1) and 0x41 on output
    // 2 (code 2). The mask 0x9F drops those bits and checks that the rest is kept.
    EXPECT_EQ((active.options >> 5) & 3, slew[output - 1]);
    EXPECT_EQ(active.options & 0x9F, 0x01);
    // The differential flag belongs to the trigger input, not to the output. Both outputs listen
    // to input 2, so differential[1] turns trigger 5 into 6 on both, although differential[0] is
    // 0.
    EXPECT_EQ(active.trigger, 6);
    // The change has to reach the stored defaults as well as the active configuration, which is
    // what the save after each set is for.
    EXPECT_EQ(gen2().default_pulse_config(output).trigger, 6);
    EXPECT_EQ(gen2().default_pulse_config(output).options, active.options);
  }
  // Opening the port and preparing the outputs may log requests of their own, so only the last six
  // are compared: get, set and save for one output, then for the other.
  const std::vector<uint8_t> sent = opcodes();
  ASSERT_GE(sent.size(), 6u);
  const std::vector<uint8_t> tail(sent.end() - 6, sent.end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{kOpGetPulseConfig, kOpSetPulseConfig, kOpSavePulseConfig,
                                        kOpGetPulseConfig, kOpSetPulseConfig, kOpSavePulseConfig}));
}

TEST_F(Device, OldFirmwareLearnsSettingsFromTheDefaultsWithAHeadMissing) {
  open_gen2(8);
  vantorsim::Gen2PulseConfig stored;
  stored.width = 100;
  stored.current = 1.0f;
  stored.trigger = 4;     // input 1, differential
  stored.options = 0x01;  // slew code 0
  gen2().set_default_pulse_config(1, stored);
  // With the second head gone and its configuration refused, the call must still succeed with what
  // output 1's stored default tells. The entries for output 2 are left unchecked.
  gen2().set_head_attached(2, false);
  gen2().set_absent_head_refuses_pulse_config(true);

  uint8_t slew[2] = {9, 9}, differential[2] = {9, 9}, limit = 9, spare = 9;
  ASSERT_EQ(api_get_configuration(0, slew, differential, &limit, &spare), 0);
  EXPECT_EQ(slew[0], 0);
  EXPECT_EQ(differential[0], 1);
  EXPECT_EQ(limit, 0);
}

TEST_F(Device, FirstGenerationSettingsInItsBlocks) {
  open_gen1();
  const uint8_t slew[2] = {0, 3};
  uint8_t differential[2] = {0, 7};
  ASSERT_EQ(api_set_configuration(0, slew, differential, 1, 0), 0);
  EXPECT_EQ(differential[1], 1);  // normalised in the caller's buffer
  // With slew {0, 3} and differential {0, 1}, bytes 99 and 139 match the two slew codes, and byte
  // 22 equals the second flag moved to bit 1 (1 << 1 = 2).
  std::vector<uint8_t> channels = gen1().eeprom_read(512, 256);
  EXPECT_EQ(channels[22], 2);
  EXPECT_EQ(channels[99], 0);
  EXPECT_EQ(channels[139], 3);
  EXPECT_TRUE(common::stored_block_valid(channels.data(), 256, 4));
  EXPECT_EQ(gen1().eeprom_read(0, 127)[71] & 1, 1);

  // The same slew and differential values go in again with the limit off, so the read below shows
  // that clearing the limit leaves the others alone. differential[1] is already 1 here, since the
  // first call normalised it in place.
  ASSERT_EQ(api_set_configuration(0, slew, differential, 0, 0), 0);
  const std::vector<uint8_t> configuration = gen1().eeprom_read(0, 127);
  EXPECT_EQ(configuration[71] & 1, 0);
  EXPECT_TRUE(common::stored_block_valid(configuration.data(), 127, 2));
  uint8_t got_slew[2] = {}, got_differential[2] = {}, limit = 9, spare = 9;
  ASSERT_EQ(api_get_configuration(0, got_slew, got_differential, &limit, &spare), 0);
  EXPECT_EQ(limit, 0);
  EXPECT_EQ(got_slew[1], 3);
  EXPECT_EQ(got_differential[1], 1);
}

TEST_F(Device, FirstGenerationInvalidBlockIsReportedNotSealed) {
  open_gen1();
  // The byte is changed without sealing the block again, so the block no longer passes as valid.
  gen1().eeprom_write(512 + 3, {9});  // format number 9
  const std::vector<uint8_t> before = gen1().eeprom_read(512, 256);
  const uint8_t slew[2] = {1, 1};
  uint8_t differential[2] = {0, 0};
  EXPECT_EQ(api_set_configuration(0, slew, differential, 0, 0), API_INVALID_CONFIG_CRC_ERR);
  // Comparing all 256 bytes shows that the call gave up before writing. Writing the block back
  // with a fresh checksum would have made its bad contents look valid.
  EXPECT_EQ(gen1().eeprom_read(512, 256), before);
}

TEST_F(Device, StoredDataKeepsItsBytes) {
  for (bool first : {false, true}) {
    SCOPED_TRACE(first ? "first generation" : "second generation");
    if (first) {
      // The first pass leaves port 0 open on the second generation, so it is closed before the
      // other simulator takes over.
      api_shutdown(0);
      open_gen1();
    } else {
      open_gen2();
    }
    uint8_t data[120];
    // Multiplying by the odd number 7 gives 120 different byte values modulo 256, so a shifted or
    // swapped byte cannot go unnoticed.
    for (size_t i = 0; i < sizeof data; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    ASSERT_EQ(api_set_stored_data(0, data, 120), 0);
    uint8_t back[120] = {};
    ASSERT_EQ(api_get_stored_data(0, back, 120), 0);
    EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);

    // 120 bytes is the longest length accepted. Both buffers end there too, so 121 has to be
    // refused before either is touched and before a request goes out.
    clear_log();
    EXPECT_EQ(api_set_stored_data(0, data, 121), API_INVALID_STORAGE_LEN_ERR);
    EXPECT_EQ(api_get_stored_data(0, back, 121), API_INVALID_STORAGE_LEN_ERR);
    EXPECT_EQ(request_count(), 0u);
  }
}

TEST_F(Device, StoredDataNeverWrittenIsRefused) {
  open_gen1();  // its client data block leaves the factory erased
  uint8_t back[8] = {};
  EXPECT_EQ(api_get_stored_data(0, back, 8), API_INVALID_STORAGE_CRC_ERR);
}

TEST_F(Device, UserDataWordIsSplit) {
  open_gen2();
  gen2().set_user_data(0x12345678);
  uint16_t a = 0;
  uint8_t b = 0, c = 0, d = 0, e = 0, f = 0;
  ASSERT_EQ(api_get_user_data(0, &a, &b, &c, &d, &e, &f), 0);
  // The low 12 bits go to the first result and each following group of four bits to the next, so
  // 0x12345678 gives 0x678, 5, 4, 3, 2 and 1.
  EXPECT_EQ(a, 0x678);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(d, 3);
  EXPECT_EQ(e, 2);
  EXPECT_EQ(f, 1);
  // Null pointers are skipped one by one, so a caller can ask for a single field.
  EXPECT_EQ(api_get_user_data(0, nullptr, nullptr, nullptr, nullptr, nullptr, &f), 0);
}

TEST_F(Device, LightData2ReadsOutputTwosHead) {
  open_gen2();
  char text[16];
  std::memset(text, '#', sizeof text);
  ASSERT_EQ(api_get_light_data2(0, 2, text), 0);
  ASSERT_FALSE(controller().requests().empty());
  EXPECT_STREQ(text, "LH58-W20-0002");
  EXPECT_EQ(text[15], '#');  // the caller's last byte
  const std::vector<uint8_t> sent = controller().requests().front().bytes;
  const std::vector<uint8_t> head2 = {0x00, 0x00, 0x20, 0x90};  // EEPROM read at 8336
  // The address follows the first two bytes of the request, highest byte first: 0x00002090 is
  // 8336.
  EXPECT_TRUE(std::equal(head2.begin(), head2.end(), sent.begin() + 2));
  EXPECT_EQ(api_get_light_data2(0, 3, text), API_INVALID_CHAN_ERR);
  gen2().set_head_attached(1, false);
  EXPECT_EQ(api_get_light_data2(0, 1, text), TKLIGHT_NOT_PRESENT_ERR);
}

TEST_F(Device, LightDataOfAFullIdentificationIsTerminated) {
  open_gen2();
  std::vector<uint8_t> block = gen2().eeprom_read(8192, 128);
  std::memcpy(block.data() + 8, "0123456789ABCDEF", 16);  // fills the field, no NUL
  // The new text breaks the block's checksum, so it is sealed before it goes back; otherwise the
  // test would meet an invalid block instead of a full field.
  common::stored_block_seal(block.data(), block.size());
  gen2().eeprom_write(8192, block);
  gen2().set_head_number(1, 5802);

  char reserved1[4] = "xx", reserved2[4] = "xx", text[20], number[12];
  std::memset(text, '#', sizeof text);
  ASSERT_EQ(api_get_light_data(0, reserved1, reserved2, text, number), 0);
  EXPECT_STREQ(text, "0123456789ABCDEF");
  // Sixteen characters fill text[0] to text[15] and the terminator takes text[16], so text[17] is
  // the first byte that must stay untouched.
  EXPECT_EQ(text[17], '#');
  EXPECT_STREQ(number, "5802");
  EXPECT_STREQ(reserved1, "");
  EXPECT_STREQ(reserved2, "");
}

TEST_F(Device, FirstGenerationLightData) {
  vantorsim::Gen1Options options;
  options.head_text = "LH58-W 10A";
  open_gen1(options);
  char text2[16] = {};
  EXPECT_EQ(api_get_light_data2(0, 7, text2), 0);  // one head, whatever the output
  EXPECT_STREQ(text2, "LH58-W 10A");
}

TEST_F(Device, RoutesCheckTheirOutput) {
  open_gen2();
  uint32_t value = 0;
  float limit = 0.0f;
  uint16_t frequency = 0;
  uint32_t width = 0;
  struct Case {
    const char* call;
    uint16_t status;
    uint16_t expected;
  };
  // The calls run while this array is being built, in the order written. The loop only compares
  // their results, so the request count after it covers every refusal.
  const Case cases[] = {
      {"trigger 3", api_trigger(0, 3), API_INVALID_TRIG_ERR},
      {"trigger 0", api_trigger(0, 0), API_INVALID_TRIG_ERR},
      {"voltage 255", api_measure_voltage(0, 255, &value), API_INVALID_CHAN_ERR},
      {"drive current 3", api_measure_drive_current(0, 3, &value), API_INVALID_CHAN_ERR},
      {"led temp 0", api_calc_led_temp(0, 0, 100, 1.0f, &limit), API_INVALID_CHAN_ERR},
      {"max current 3", api_calc_max_current(0, 3, 100, &limit), API_INVALID_CHAN_ERR},
      {"max freq 3", api_calc_max_freq(0, 3, 100, 1.0f, &frequency), API_INVALID_CHAN_ERR},
      {"max width 3", api_calc_max_width(0, 3, 1.0f, &width), API_INVALID_CHAN_ERR},
      {"supply 3", api_calc_supply_voltage(0, 3, 100, 1.0f, &limit), API_INVALID_CHAN_ERR},
      // Results with nowhere to go are refused, not sent and then written
      // through a null pointer.
      {"voltage into null", api_measure_voltage(0, 1, nullptr), TKCMDSET_INVALID_PARAM_ERR},
      {"drive current into null", api_measure_drive_current(0, 1, nullptr),
       TKCMDSET_INVALID_PARAM_ERR},
      {"led temp into null", api_calc_led_temp(0, 1, 100, 1.0f, nullptr),
       TKCMDSET_INVALID_PARAM_ERR},
      {"max current into null", api_calc_max_current(0, 1, 100, nullptr),
       TKCMDSET_INVALID_PARAM_ERR},
      {"max freq into null", api_calc_max_freq(0, 1, 100, 1.0f, nullptr),
       TKCMDSET_INVALID_PARAM_ERR},
      {"max width into null", api_calc_max_width(0, 1, 1.0f, nullptr), TKCMDSET_INVALID_PARAM_ERR},
      {"supply into null", api_calc_supply_voltage(0, 1, 100, 1.0f, nullptr),
       TKCMDSET_INVALID_PARAM_ERR},
      {"errors into null", api_get_errors(0, nullptr, nullptr), TKCMDSET_INVALID_PARAM_ERR},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.call;
  EXPECT_EQ(request_count(), 0u);

  EXPECT_EQ(api_trigger(0, 2), 0);
  EXPECT_EQ(gen2().trigger_count(2), 1u);
  // The two limits are checked against each other: width 500 allows a current of 20, and current
  // 20 allows a width of 500.
  EXPECT_EQ(api_calc_max_current(0, 1, 500, &limit), 0);
  EXPECT_FLOAT_EQ(limit, 20.0f);
  EXPECT_EQ(api_calc_max_width(0, 2, 20.0f, &width), 0);
  EXPECT_EQ(width, 500u);
}

}  // namespace
