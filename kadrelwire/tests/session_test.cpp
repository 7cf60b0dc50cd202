// kadrelwire against the simulated first-generation controller, the same
// cases on TCP and on USB.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/bytes.h"
#include "common/crc.h"
#include "gen1_fixture.h"
#include "kdx8.h"

namespace {

using gen1test::elapsed_ms;
using vantorsim::Fault;
using vantorsim::FaultKind;
using vantorsim::Transport;

// Runs the library's calls against an in-process simulator and compares three things: the returned
// status, the values handed back, and what the simulated controller logged or now holds. The
// fixture opens one port over the transport under test before each case and closes it afterwards.
// Cases steer the controller through sim.model() for its state and sim.controller() for faults and
// the request log. The log is emptied after opening, so frame counts cover only the calls a case
// makes itself.
constexpr uint8_t kPort = 0;
constexpr uint8_t kGetPulse = 0x20;
constexpr uint8_t kStatus = 0x01;

// The simulator is a member, so it is running before SetUp connects and outlives the shutdown in
// TearDown.
class KadrelwireSession : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    uint16_t status = GetParam() == Transport::Tcp
                          ? kdx8_connect(kPort, gen1test::kProduct, "127.0.0.1")
                          : kdx8_init_ex(kPort, gen1test::kProduct, nullptr);
    ASSERT_EQ(status, 0);
    // Drops whatever opening the port sent; request counts in the tests start from zero.
    sim.controller().clear_log();
  }
  void TearDown() override { EXPECT_EQ(kdx8_shutdown(kPort), 0); }

  // The request frames the controller received, without USB's report ID and
  // padding.
  std::vector<std::vector<uint8_t>> frames() {
    // Both transports come out in one form: opcode at index 1, argument length at 2, sequence at
    // 3, arguments from 4, then two check bytes.
    std::vector<std::vector<uint8_t>> out;
    for (const auto& logged : sim.controller().requests()) {
      std::vector<uint8_t> bytes = logged.bytes;
      if (logged.transport == Transport::Usb) {
        // A USB request has a fixed size: one report ID byte and 120 bytes of frame and padding.
        EXPECT_EQ(bytes.size(), 121u);
        EXPECT_EQ(bytes[0], 1);
        bytes.erase(bytes.begin());
        // With the report ID gone, bytes[2] is the argument length; 4 header bytes and 2 check
        // bytes make up the 6. Eleven argument bytes give a frame of 17.
        bytes.resize(6 + bytes[2]);
      }
      out.push_back(bytes);
    }
    return out;
  }

  gen1test::Gen1Simulator sim;
};

TEST_P(KadrelwireSession, RequestFramesCarryArgumentsSequenceAndCheck) {
  ASSERT_EQ(kdx8_set_pulse(kPort, 2, 0x01020304, 0x0506, 1.5f), 0);
  uint32_t word = 0;
  ASSERT_EQ(kdx8_status(kPort, &word), 0);

  auto sent = frames();
  ASSERT_EQ(sent.size(), 2u);
  const std::vector<uint8_t> head = {0xC5, 0x21, 11};
  // Big-endian throughout: output 2, the four width bytes, the two delay bytes, then 1.5f as
  // 0x3FC00000.
  const std::vector<uint8_t> arguments = {2, 1, 2, 3, 4, 5, 6, 0x3F, 0xC0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(sent[0].begin(), sent[0].begin() + 3), head);
  EXPECT_EQ(std::vector<uint8_t>(sent[0].begin() + 4, sent[0].end() - 2), arguments);
  // The check covers the 4 header and 11 argument bytes, so it sits at offset 15, high byte first.
  EXPECT_EQ(common::load_be16(&sent[0][15]), common::crc16_arc(sent[0].data(), 15));
  EXPECT_NE(sent[0][3], 0);
  EXPECT_EQ(sent[1][3], static_cast<uint8_t>(sent[0][3] + 1));  // next sequence
}

TEST_P(KadrelwireSession, IdentityAndMeasurements) {
  char text[KDX8_ID_TEXT_SIZE];
  ASSERT_EQ(kdx8_fw_version(kPort, text), 0);
  EXPECT_STREQ(text, "58-FW 2.07");
  ASSERT_EQ(kdx8_hw_version(kPort, text), 0);
  EXPECT_STREQ(text, "58-PCB-REV-B");
  ASSERT_EQ(kdx8_serial_number(kPort, text), 0);
  EXPECT_STREQ(text, "K5800042");

  sim.model().set_status_word(0x8005);
  uint32_t word = 0;
  ASSERT_EQ(kdx8_status(kPort, &word), 0);
  EXPECT_EQ(word, 0x8005u);

  // The voltage comes back as the bit pattern of a float in an integer, hence bits_float below.
  uint32_t volts = 0;
  ASSERT_EQ(kdx8_get_volts(kPort, 0, &volts), 0);
  EXPECT_EQ(common::bits_float(volts), 24.0f);

  char head[KDX8_LIGHTHEAD_BUFFER_SIZE];
  ASSERT_EQ(kdx8_get_lighthead_data(kPort, head), 0);
  EXPECT_STREQ(head, "LH58-W 10A");
  uint8_t mac[6];
  ASSERT_EQ(kdx8_get_mac(kPort, mac), 0);
  EXPECT_EQ(std::vector<uint8_t>(mac, mac + 6),
            (std::vector<uint8_t>{0, 0x1B, 0x2C, 0x58, 0, 0x42}));
  ASSERT_EQ(kdx8_run_diags(kPort, 2), 0);
  ASSERT_EQ(kdx8_trigger(kPort, 2), 0);
  // Exactly one: the diagnostics run just before must not count as a trigger.
  EXPECT_EQ(sim.model().trigger_count(2), 1u);
}

TEST_P(KadrelwireSession, PulseRepeatAndTriggerMapRoundTrip) {
  ASSERT_EQ(kdx8_set_pulse(kPort, 1, 250, 40, 2.5f), 0);
  ASSERT_EQ(kdx8_set_repeat(kPort, 1, 9000, 5), 0);
  ASSERT_EQ(kdx8_set_trigger_map(kPort, 2, 3, 0), 0);

  uint32_t width = 0, off_time = 0, mode = 0;
  uint16_t delay = 0, count = 0;
  float current = 0.0f;
  // Starts at 9 because the expected edge is 0; a call that left it alone would otherwise pass.
  uint8_t mask = 0, edge = 9;
  ASSERT_EQ(kdx8_get_pulse(kPort, 1, &width, &delay, &current), 0);
  EXPECT_EQ(width, 250u);
  EXPECT_EQ(delay, 40);
  EXPECT_EQ(current, 2.5f);
  ASSERT_EQ(kdx8_get_repeat(kPort, 1, &off_time, &count), 0);
  EXPECT_EQ(off_time, 9000u);
  EXPECT_EQ(count, 5);
  ASSERT_EQ(kdx8_get_trigger_map(kPort, 2, &mask, &edge), 0);
  EXPECT_EQ(mask, 3);
  EXPECT_EQ(edge, 0);
  // Function 113 reads the run mode of the output given as its value. The repeat count of 5 set
  // above has made output 1 a pulse train.
  ASSERT_EQ(kdx8_special(kPort, 113, 1, &mode), 0);
  EXPECT_EQ(mode, 33u);  // a train of 5
}

TEST_P(KadrelwireSession, SpecialFunctions) {
  struct Case {
    uint16_t function;
    uint32_t value;
    uint32_t result;
  };
  // Gives function 96 a known current to report for output 2.
  ASSERT_EQ(kdx8_set_pulse(kPort, 2, 100, 0, 0.75f), 0);
  // clang-format off
  const Case cases[] = {
      {81, 0, 5802},                             // light head part number
      {96, 2, common::float_bits(0.75f)},        // drive current of output 2
      {112, 0, 0x21436587},                      // user data word
      {114, 2 * 256 + 1, 0},  {113, 2, 5},       // continuous
      {2326, 2 * 256 + 10, 0}, {113, 2, 8},      // internal trigger
      {2326, 0, 0},            {113, 2, 8},      // a restart keeps the mode
  };
  // clang-format on
  for (const Case& c : cases) {
    // The cases depend on their order: each 113 reads the mode left by the call before it. The
    // setting calls pack the output into the high byte of the value, so 2 * 256 + 1 = 513
    // addresses output 2 with 1 in the low byte.
    SCOPED_TRACE(testing::Message() << c.function << " " << c.value);
    // A nonzero start shows that a result of 0 was really written.
    uint32_t result = 0xDEAD;
    ASSERT_EQ(kdx8_special(kPort, c.function, c.value, &result), 0);
    EXPECT_EQ(result, c.result);
  }
  // The result pointer is optional.
  EXPECT_EQ(kdx8_special(kPort, 2326, 0, nullptr), 0);
}

TEST_P(KadrelwireSession, EepromBlocksSpanSeveralChunks) {
  std::vector<uint8_t> block(256);
  // 7 is odd, so all 256 byte values differ and a swapped or repeated chunk shows up. The cast
  // wraps: i = 37 gives 260, stored as 4.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
  ASSERT_EQ(kdx8_write_eemem_block(kPort, 512, block.data(), 256), 0);
  EXPECT_EQ(sim.model().eeprom_read(512, 256), block);
  EXPECT_EQ(sim.controller().request_count(), 3u);  // 109 + 109 + 38

  std::vector<uint8_t> back(256);
  // Without this the three write requests would be counted with the reads.
  sim.controller().clear_log();
  ASSERT_EQ(kdx8_read_eemem_block(kPort, 512, back.data(), 256), 0);
  EXPECT_EQ(back, block);
  EXPECT_EQ(sim.controller().request_count(), 3u);  // 112 + 112 + 32

  // 8190 + 4 = 8194 runs past the 8192-byte EEPROM but stays within 16-bit addresses, so the
  // refusal is the controller's range code and not the library's argument error.
  EXPECT_EQ(kdx8_read_eemem_block(kPort, 8190, back.data(), 4), KDX8_CTL_EEPROM_RANGE_ERR);
}

TEST_P(KadrelwireSession, IpSettingsAreKeptInTheConfigurationBlock) {
  ASSERT_EQ(kdx8_set_ip(kPort, 0xC0A80114, 0xFFFF0000, 0xC0A80001), 0);
  uint32_t address = 0, mask = 0, gateway = 0;
  ASSERT_EQ(kdx8_get_ip(kPort, &address, &mask, &gateway), 0);
  EXPECT_EQ(address, 0xC0A80114u);
  EXPECT_EQ(mask, 0xFFFF0000u);
  EXPECT_EQ(gateway, 0xC0A80001u);
  std::vector<uint8_t> config(127);
  ASSERT_EQ(kdx8_read_eemem_block(kPort, 0, config.data(), 127), 0);
  // The first two bytes hold the check over the other 125, so changing the address must also renew
  // the check.
  EXPECT_EQ(common::load_be16(config.data()), common::crc16_arc(config.data() + 2, 125));
  EXPECT_EQ(common::load_be32(&config[72]), 0xC0A80114u);
}

TEST_P(KadrelwireSession, LimitCalculations) {
  // The default head: 10 A for at most 1000 us, 100 ms at any current.
  uint32_t width = 0;
  float current = 0.0f, temperature = 0.0f, voltage = 0.0f;
  uint16_t frequency = 0;
  ASSERT_EQ(kdx8_calc_max_width(kPort, 1, 2.0f, &width), 0);
  // Width times current is capped at 10 A * 1000 us, and 10000 / 2 A = 5000 us.
  EXPECT_EQ(width, 5000u);
  ASSERT_EQ(kdx8_calc_max_current(kPort, 2, 4000, &current), 0);
  // The same product turned round: 10000 / 4000 us = 2.5 A.
  EXPECT_FLOAT_EQ(current, 2.5f);
  ASSERT_EQ(kdx8_calc_max_freq(kPort, 1, 1000, 1.0f, &frequency), 0);
  // The head may be lit a fifth of the time: 0.2 / 0.001 s = 200 Hz.
  EXPECT_EQ(frequency, 200);
  ASSERT_EQ(kdx8_calc_supply_voltage(kPort, 1, 100, 2.0f, &voltage), 0);
  // 12 V across the LEDs plus 2 A * 0.5 ohm.
  EXPECT_FLOAT_EQ(voltage, 13.0f);
  ASSERT_EQ(kdx8_calc_led_temp(kPort, 1, 100, 2.0f, &temperature), 0);
  // Only the direction is checked: a pulse must warm the LEDs above the 25 degC ambient.
  EXPECT_GT(temperature, 25.0f);

  width = 77;
  EXPECT_EQ(kdx8_calc_max_width(kPort, 1, 0.0f, &width), KDX8_CTL_CALC_RANGE_ERR);
  EXPECT_EQ(width, 77u);  // untouched on failure
}

TEST_P(KadrelwireSession, ControllerRefusalsComeBackUnchangedAndClearResults) {
  // Everything starts nonzero, so the zeros expected below prove that a refused call clears its
  // results. The limit calculations differ: they leave theirs alone.
  uint32_t width = 1, result = 1;
  uint16_t delay = 1;
  float current = 1.0f;
  EXPECT_EQ(kdx8_get_pulse(kPort, 3, &width, &delay, &current), KDX8_CTL_BAD_OUTPUT_ERR);
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(delay, 0);
  EXPECT_EQ(current, 0.0f);
  EXPECT_EQ(kdx8_special(kPort, 4242, 0, &result), KDX8_CTL_BAD_FUNCTION_ERR);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(kdx8_trigger(kPort, 0), KDX8_CTL_BAD_OUTPUT_ERR);

  // An empty text detaches the light head.
  sim.model().set_head_text("");
  char head[KDX8_LIGHTHEAD_BUFFER_SIZE] = "stale";
  EXPECT_EQ(kdx8_get_lighthead_data(kPort, head), KDX8_CTL_NO_LIGHTHEAD_ERR);
  EXPECT_STREQ(head, "");

  // A code with no name in this test must still reach the caller as it is. The last field limits
  // the fault to one request.
  sim.controller().set_fault(kStatus, Fault{FaultKind::ErrorResponse, 65530, "", 1});
  uint32_t word = 5;
  EXPECT_EQ(kdx8_status(kPort, &word), 65530);
  EXPECT_EQ(word, 0u);
}

TEST_P(KadrelwireSession, DamagedAndForeignAnswersAreRefusedAndThePortRecovers) {
  uint32_t word = 0;
  const FaultKind kinds[] = {FaultKind::BadCheck, FaultKind::OtherOpcode, FaultKind::WrongReportId};
  for (FaultKind kind : kinds) {
    // Each transport skips one kind: TCP frames have no report ID to get wrong, and the damaged
    // check is tried on TCP only.
    bool applies = GetParam() == Transport::Tcp ? kind != FaultKind::WrongReportId
                                                : kind != FaultKind::BadCheck;
    if (!applies) continue;
    // The value is the report ID to answer with, 2 in place of 1, or the foreign opcode, here that
    // of get_pulse.
    sim.controller().set_fault(kStatus,
                               Fault{kind, kind == FaultKind::WrongReportId ? 2 : 0x20, "", 1});
    uint16_t expected = kind == FaultKind::BadCheck ? KDX8_BAD_CHECK_ERR : KDX8_BAD_RESPONSE_ERR;
    EXPECT_EQ(kdx8_status(kPort, &word), expected) << static_cast<int>(kind);
    // The fault is used up, so this call succeeds on the same open port without reconnecting.
    EXPECT_EQ(kdx8_status(kPort, &word), 0);
  }
}

// The answer to a command that gave up waiting arrives during the next
// ones; it must never be taken for theirs, even for the same command.
TEST_P(KadrelwireSession, LateAnswerTimesOutAndIsNeverTakenForALaterOne) {
  vantorsim::Gen1Output one = sim.model().output(1), two = sim.model().output(2);
  // Distinct widths tell whose answer arrived: 111 can only belong to output 1.
  one.width = 111;
  two.width = 222;
  sim.model().set_output(1, one);
  sim.model().set_output(2, two);
  // 4600 ms lies beyond the library's wait, so the answer is still on its way when the call gives
  // up.
  sim.controller().set_fault(kGetPulse, Fault{FaultKind::LateAnswer, 4600, "", 1});

  uint32_t width = 0;
  uint16_t delay = 0;
  float current = 0.0f;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kdx8_get_pulse(kPort, 1, &width, &delay, &current), KDX8_TIMEOUT_ERR);
  long waited = elapsed_ms(start);
  EXPECT_GE(waited, 3900);
  EXPECT_LE(waited, 5500);

  // Keep asking until well after the late answer went out.
  start = std::chrono::steady_clock::now();
  int asked = 0;
  // Even a call that gave up at the earliest allowed 3900 ms is followed until 5400 ms, well past
  // the late answer at 4600.
  while (elapsed_ms(start) < 1500) {
    ASSERT_EQ(kdx8_get_pulse(kPort, 2, &width, &delay, &current), 0);
    // Same opcode, other output: matching answers by opcode alone would let 111 through here.
    ASSERT_EQ(width, 222u) << "after " << asked << " requests";
    ++asked;
  }
}

TEST_P(KadrelwireSession, ClosedPortSendsNothing) {
  // TearDown shuts the port down again, which succeeds on a closed port.
  ASSERT_EQ(kdx8_shutdown(kPort), 0);
  uint32_t word = 0;
  EXPECT_EQ(kdx8_status(kPort, &word), KDX8_PORT_NOT_OPEN_ERR);
  EXPECT_EQ(sim.controller().request_count(), 0u);
}

// Runs every case above once per transport, with the transport in the test's name.
INSTANTIATE_TEST_SUITE_P(Transports, KadrelwireSession,
                         ::testing::Values(Transport::Tcp, Transport::Usb),
                         vantorsim::transport_test_name<::testing::TestParamInfo<Transport>>);

}  // namespace
