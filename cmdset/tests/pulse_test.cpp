// An output's pulse configuration and its parts: the bytes each export
// sends, what it makes of the answer, and which results a failure clears.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "command_support.h"
#include "common/bytes.h"

namespace {

using cmdset_test::Bytes;
using cmdset_test::RequestCase;
using cmdset_test::error_fault;
using cmdset_test::opcode_of;
using cmdset_test::payload_of;

class CmdsetPulseRequests : public cmdset_test::TcpRequests {};

// Each row pairs a call with the opcode and the exact payload it must put on the wire. Multi-byte
// values go out with the most significant byte first: the width 0x12345 becomes 00 01 23 45, and
// 1.5f goes as its IEEE 754 bits, 3F C0 00 00.
TEST_F(CmdsetPulseRequests, EachExportSendsItsPayload) {
  // These only give the reading exports somewhere to put results; the rows compare what is sent,
  // so the values are not checked here.
  uint32_t u32 = 0;
  uint16_t u16 = 0;
  uint8_t u8a = 0, u8b = 0;
  float f = 0;
  tkcmdset_pulse_config config{};
  // clang-format off
  const RequestCase cases[] = {
      {"get_pulse_config", [&] { return tkcmdset_get_pulse_config(0, 2, &config); }, 0xAE, {2}},
      {"save_pulse_config", [&] { return tkcmdset_save_pulse_config(0, 1); }, 0xAF, {1}},
      {"restore_default", [&] { return tkcmdset_restore_default_config(0, 2); }, 0xB1, {2}},
      {"get_pulse", [&] { return tkcmdset_get_pulse(0, 1, &u32, &u16, &f); }, 0xA1, {1}},
      {"set_pulse", [&] { return tkcmdset_set_pulse(0, 1, 0x12345, 0x0102, 1.5f); }, 0xA0,
       {1, 0x00, 0x01, 0x23, 0x45, 0x01, 0x02, 0x3F, 0xC0, 0x00, 0x00}},
      {"get_repeat", [&] { return tkcmdset_get_repeat(0, 2, &u32, &u16); }, 0xAC, {2}},
      {"set_repeat", [&] { return tkcmdset_set_repeat(0, 2, 0x0A0B0C0D, 0x0E0F); }, 0xAB,
       {2, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}},
      {"get_trigger_map", [&] { return tkcmdset_get_trigger_map(0, 1, &u8a, &u8b); }, 0x83, {1}},
      {"set_trigger_map", [&] { return tkcmdset_set_trigger_map(0, 3, 0x11, 0x22); }, 0x82,
       {3, 0x11, 0x22}},
      {"set_gate_map", [&] { return tkcmdset_set_gate_map(0, 4, 0x33, 0x44); }, 0x8B,
       {4, 0x33, 0x44}},
      // The selector and the extra byte have no room in a TCP frame.
      {"get_pulse_out", [&] { return tkcmdset_get_pulse_out(0, 7, &u8a); }, 0x8A, {}},
      {"set_pulse_out", [&] { return tkcmdset_set_pulse_out(0, 9, 7); }, 0x89, {9}},
      {"get_hv_supply", [&] { return tkcmdset_get_hv_supply(0, 1, &u32); }, 0x85, {1}},
      {"set_hv_supply", [&] { return tkcmdset_set_hv_supply(0, 2, 24.0f); }, 0x84,
       {2, 0x41, 0xC0, 0x00, 0x00}},
  };
  // clang-format on
  expect_each_sends(cases);
}

// The integer fields together run through the bytes 0x01 to 0x18 without a repeat, so a field sent
// out of order, cut short or in the wrong byte order changes the expected payload.
tkcmdset_pulse_config sample_config() {
  tkcmdset_pulse_config config;
  // Clears the whole record, any padding included, because later tests compare complete records
  // with memcmp.
  std::memset(&config, 0, sizeof config);
  config.width = 0x01020304;
  config.delay = 0x05060708;
  config.off_time = 0x090A0B0C;
  config.reserved = 0x0D0E0F10;
  config.repeat_count = 0x11121314;
  config.current = 1.5f;
  config.mode = 0x15;
  config.trigger_code = 0x16;
  config.edge = 0x17;
  config.option_bits = 0x18;
  // A marker that must neither appear in a request nor survive a successful set.
  std::memset(config.controller_data, 0xEE, sizeof config.controller_data);
  config.auxiliary = -2.0f;
  return config;
}

TEST_F(CmdsetPulseRequests, SetPulseConfigSendsEverythingButTheControllerData) {
  gen2().set_head_attached(1, false);  // no ratings to hold the sample pulse to
  tkcmdset_pulse_config config = sample_config();
  ASSERT_EQ(0, tkcmdset_set_pulse_config(0, 1, &config));
  auto log = requests();
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(0xAD, opcode_of(log[0]));
  // 33 bytes: the output number, five 32-bit integers, the current, four single bytes and the
  // auxiliary float. No 0xEE byte is among them.
  const Bytes want = {1,    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                      0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x3F,
                      0xC0, 0x00, 0x00, 0x15, 0x16, 0x17, 0x18, 0xC0, 0x00, 0x00, 0x00};
  EXPECT_EQ(want, payload_of(log[0]));
}

class CmdsetPulse : public cmdset_test::OnEachTransport {};

// The record passed to the set call is both input and output: on success it comes back holding the
// controller's version, which must match the simulator's state and a later read.
TEST_P(CmdsetPulse, SetPulseConfigTakesTheControllersAnswer) {
  tkcmdset_pulse_config config = sample_config();
  // The head is left as it is here, unlike in the payload test above, so the sample's very large
  // width and delay give way to modest values.
  config.width = 200;
  config.delay = 10;
  config.current = 2.0f;
  ASSERT_EQ(0, tkcmdset_set_pulse_config(0, 2, &config));

  vantorsim::Gen2PulseConfig held = gen2().active_pulse_config(2);
  EXPECT_EQ(200u, held.width);
  EXPECT_EQ(0x11121314u, held.repeat);
  EXPECT_EQ(-2.0f, held.auxiliary);
  // The record now holds the controller's data, not the caller's 0xEE bytes.
  EXPECT_EQ(0, std::memcmp(held.controller_data.data(), config.controller_data, 16));
  EXPECT_NE(0xEE, config.controller_data[0]);

  tkcmdset_pulse_config read{};
  ASSERT_EQ(0, tkcmdset_get_pulse_config(0, 2, &read));
  // Comparing whole records also covers the fields not checked one by one above, and shows that
  // set and get decode the answer alike.
  EXPECT_EQ(0, std::memcmp(&read, &config, sizeof read));
  if (!tcp()) {
    EXPECT_EQ(2, requests()[0].bytes[0]);  // 33 bytes need the large request
    // The read sends just the output number, so it goes out in the report marked 1.
    EXPECT_EQ(1, requests()[1].bytes[0]);
  }
}

// The values are planted in the simulator's active configuration and read back through the
// narrower exports. The width 0x00012345 does not fit in 16 bits, so a truncated read would show.
TEST_P(CmdsetPulse, PartsOfTheConfigurationAreDecoded) {
  vantorsim::Gen2PulseConfig config = gen2().active_pulse_config(1);
  config.width = 0x00012345;
  config.delay = 0x0102;
  config.current = 3.25f;
  config.off_time = 0xA0B0C0D0;
  config.repeat = 0x0E0F;
  gen2().set_active_pulse_config(1, config);
  ASSERT_EQ(0, tkcmdset_set_hv_supply(0, 1, 24.5f));

  uint32_t width = 0, first = 0, hv = 0;
  uint16_t delay = 0, second = 0;
  float current = 0;
  ASSERT_EQ(0, tkcmdset_get_pulse(0, 1, &width, &delay, &current));
  EXPECT_EQ(0x00012345u, width);
  EXPECT_EQ(0x0102, delay);
  EXPECT_EQ(3.25f, current);
  // The first result is the off time and the second the repeat count, here delivered as 16 bits.
  ASSERT_EQ(0, tkcmdset_get_repeat(0, 1, &first, &second));
  EXPECT_EQ(0xA0B0C0D0u, first);
  EXPECT_EQ(0x0E0F, second);
  ASSERT_EQ(0, tkcmdset_get_hv_supply(0, 1, &hv));
  // The voltage comes back as the raw bits of a float in an integer, not as a rounded number:
  // 24.5f reads as 0x41C40000.
  EXPECT_EQ(common::float_bits(24.5f), hv);

  ASSERT_EQ(0, tkcmdset_set_trigger_map(0, 9, 0x5A, 0xA5));
  uint8_t mask = 0, edge = 0;
  ASSERT_EQ(0, tkcmdset_get_trigger_map(0, 9, &mask, &edge));
  EXPECT_EQ(0x5A, mask);
  EXPECT_EQ(0xA5, edge);
}

TEST_P(CmdsetPulse, SaveAndRestoreTheDefault) {
  vantorsim::Gen2PulseConfig config = gen2().active_pulse_config(2);
  config.width = 321;
  gen2().set_active_pulse_config(2, config);
  ASSERT_EQ(0, tkcmdset_save_pulse_config(0, 2));
  EXPECT_EQ(321u, gen2().default_pulse_config(2).width);

  // The active width moves away from the saved one, so the 321 seen after the restore can only
  // have come from the default.
  config.width = 654;
  gen2().set_active_pulse_config(2, config);
  ASSERT_EQ(0, tkcmdset_restore_default_config(0, 2));
  EXPECT_EQ(321u, gen2().active_pulse_config(2).width);
}

TEST_P(CmdsetPulse, FailedReadsClearWhatTheyClearAndKeepTheRest) {
  // One opcode for each export called below, 0xAD being the set call.
  for (uint8_t opcode : std::initializer_list<uint8_t>{0xA1, 0xAC, 0x83, 0x85, 0xAE, 0xAD, 0x8A}) {
    controller().set_fault(opcode, error_fault(TKCMDSET_INVALID_PARAM_ERR));
  }
  // Nothing starts at zero, so a result that was cleared can be told from one that was left alone.
  uint32_t width = 1, first = 1, hv = 1;
  uint16_t delay = 1, second = 1;
  float current = 1.0f;
  uint8_t mask = 1, edge = 1, out = 0x77;
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_pulse(0, 1, &width, &delay, &current));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_repeat(0, 1, &first, &second));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_trigger_map(0, 1, &mask, &edge));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_hv_supply(0, 1, &hv));
  EXPECT_EQ(0u, width);
  EXPECT_EQ(0, delay);
  EXPECT_EQ(0.0f, current);
  EXPECT_EQ(0u, first);
  EXPECT_EQ(0, second);
  EXPECT_EQ(0, mask);
  EXPECT_EQ(0, edge);
  EXPECT_EQ(0u, hv);

  const tkcmdset_pulse_config sample = sample_config();
  tkcmdset_pulse_config config = sample;
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_pulse_config(0, 1, &config));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_set_pulse_config(0, 1, &config));
  // One comparison covers both calls: neither a failed get nor a failed set may alter the caller's
  // record, although a successful set overwrites part of it.
  EXPECT_EQ(0, std::memcmp(&sample, &config, sizeof config));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_pulse_out(0, 0, &out));
  // This export leaves its result untouched on failure, unlike the four part reads above, which
  // clear theirs.
  EXPECT_EQ(0x77, out);
}

// Value-parameterized tests run only when instantiated, so the CmdsetPulse cases above depend on
// this line.
CMDSET_ON_EACH_TRANSPORT(CmdsetPulse);

class CmdsetPulseOutUsb : public cmdset_test::SimFixture {};

// Only a USB report has room for the selector and the extra byte, so only
// over USB do they reach the controller.
TEST_F(CmdsetPulseOutUsb, SelectorAndExtraByteTravelInTheReport) {
  ASSERT_EQ(0, open_usb(0));
  ASSERT_EQ(0, tkcmdset_set_pulse_out(0, 0x5A, 3));
  uint8_t value = 0;
  // The last argument of the set call is the selector that the get call passes: 0x5A stored under
  // 3 is read back with 3.
  ASSERT_EQ(0, tkcmdset_get_pulse_out(0, 3, &value));
  EXPECT_EQ(0x5A, value);
  // Nothing was stored under selector 0, so reading 0 here shows that the selector really reached
  // the controller and was not ignored.
  ASSERT_EQ(0, tkcmdset_get_pulse_out(0, 0, &value));
  EXPECT_EQ(0, value);

  auto log = requests();
  ASSERT_EQ(3u, log.size());
  // Only the start of each report is compared: the leading 1, the opcode, the arguments and then a
  // zero where no further argument follows.
  EXPECT_EQ((Bytes{1, 0x89, 0x5A, 3, 0}), Bytes(log[0].bytes.begin(), log[0].bytes.begin() + 5));
  EXPECT_EQ((Bytes{1, 0x8A, 3, 0}), Bytes(log[1].bytes.begin(), log[1].bytes.begin() + 4));
}

}  // namespace
