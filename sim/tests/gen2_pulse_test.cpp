/*
 * Checks how a Gen2Model stores, returns and refuses pulse settings by passing it framed commands
 * through the tcp and usb helpers, with no socket or device involved. The fixture builds a new
 * model for each test, so nothing set in one test reaches another. A test builds a big-endian
 * payload, sends it under an opcode, then compares the reply's status and bytes with what the
 * model's own accessors report. Commands inside one test act on the same model, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include "gen2_wire.h"

using gen2test::Bytes;
using vantorsim::Gen2PulseConfig;

namespace {

// Builds the 33-byte payload of command 173: the channel, five 32-bit integers, the current at
// offset 21, four single bytes and a last float at offset 29. The tests check the fixed values too
// (25, 4000, 3, 0x61, 0.5), so a change here must be matched there.
std::vector<uint8_t> set_request(uint8_t channel, uint32_t width, float current, uint8_t trigger) {
  return Bytes()
      .u8(channel)
      .be32(width)
      .be32(25)    // delay
      .be32(4000)  // off time
      .be32(0)     // reserved
      .be32(3)     // repeat count
      .f32(current)
      .u8(0)  // mode
      .u8(trigger)
      .u8(1)       // edge
      .u8(0x61)    // option bits
      .f32(0.5f);  // auxiliary
}

class Gen2Pulse : public ::testing::Test {
 protected:
  std::unique_ptr<vantorsim::Gen2Model> model = vantorsim::make_gen2_model();
};

TEST_F(Gen2Pulse, SetReturnsTheRecordWithControllerData) {
  gen2test::Reply reply = gen2test::tcp(*model, 173, set_request(2, 200, 1.5f, 5));
  ASSERT_EQ(reply.status, 0);
  // Has to be an ASSERT: the iterator range and &p[40] below index the payload without a bounds
  // check.
  ASSERT_EQ(reply.payload.size(), 48u);
  const std::vector<uint8_t>& p = reply.payload;
  // The record leaves out the channel byte, so a field at request offset 1 is found at reply
  // offset 0.
  EXPECT_EQ(gen2test::be32_at(p, 0), 200u);
  EXPECT_EQ(gen2test::be32_at(p, 4), 25u);
  EXPECT_EQ(gen2test::be32_at(p, 8), 4000u);
  EXPECT_EQ(gen2test::be32_at(p, 16), 3u);
  // 1.5f is 0x3FC00000, which gives the first four bytes; mode 0, trigger 5, edge 1 and the option
  // bits follow in request order.
  EXPECT_EQ(std::vector<uint8_t>(p.begin() + 20, p.begin() + 28),
            (std::vector<uint8_t>{0x3F, 0xC0, 0x00, 0x00, 0, 5, 1, 0x61}));
  // The auxiliary float follows the options directly in the request, but here the controller data
  // from offset 28 comes between them.
  EXPECT_FLOAT_EQ(gen2test::f32_at(p, 44), 0.5f);

  // The controller data: supply voltage, largest width and current, rate.
  uint32_t max_width = gen2test::be32_at(p, 32);
  float max_current = gen2test::f32_at(p, 36);
  EXPECT_GT(gen2test::f32_at(p, 28), 0.0f);
  EXPECT_FLOAT_EQ(gen2test::f32_at(p, 28), model->hv_supply(2));
  EXPECT_GE(max_width, 200u);
  EXPECT_GE(max_current, 1.5f);
  EXPECT_GT(common::load_be16(&p[40]), 0);

  // A read gives the same record; the other output is untouched.
  EXPECT_EQ(gen2test::tcp(*model, 174, {2}).payload, p);
  EXPECT_EQ(model->active_pulse_config(1).width, 100u);
}

TEST_F(Gen2Pulse, SaveAndRestoreMoveBetweenActiveAndDefault) {
  Gen2PulseConfig factory = model->default_pulse_config(1);
  ASSERT_EQ(gen2test::tcp(*model, 173, set_request(1, 300, 2.0f, 1)).status, 0);
  Gen2PulseConfig changed = model->active_pulse_config(1);
  // Command 173 changes the active configuration only, so the default must still equal the copy
  // taken before it.
  EXPECT_EQ(model->default_pulse_config(1), factory);

  // Command 177 copies the default over the active configuration, taking the width from 300 back
  // to the factory value.
  ASSERT_EQ(gen2test::tcp(*model, 177, {1}).status, 0);
  EXPECT_EQ(model->active_pulse_config(1).width, factory.width);

  // The restore has just undone the change, so it is sent again; otherwise 175 would save the
  // factory values and the comparison with changed would fail.
  ASSERT_EQ(gen2test::tcp(*model, 173, set_request(1, 300, 2.0f, 1)).status, 0);
  ASSERT_EQ(gen2test::tcp(*model, 175, {1}).status, 0);
  Gen2PulseConfig saved = model->default_pulse_config(1);
  changed.controller_data = saved.controller_data;  // not part of the default
  EXPECT_EQ(saved, changed);
  EXPECT_EQ(model->default_pulse_config(2).trigger, 5);  // the other output's default kept
}

TEST_F(Gen2Pulse, PartialViewsAgreeWithTheConfiguration) {
  // Commands 160 and 171 each write a part of the same configuration. Delay and repeat count are
  // 16 bits wide here but 32 bits in command 173.
  ASSERT_EQ(gen2test::tcp(*model, 160, Bytes().u8(1).be32(700).be16(12).f32(0.75f)).status, 0);
  ASSERT_EQ(gen2test::tcp(*model, 171, Bytes().u8(1).be32(9000).be16(4)).status, 0);
  Gen2PulseConfig config = model->active_pulse_config(1);
  EXPECT_EQ(config.width, 700u);
  EXPECT_EQ(config.delay, 12u);
  EXPECT_FLOAT_EQ(config.current, 0.75f);
  EXPECT_EQ(config.off_time, 9000u);
  EXPECT_EQ(config.repeat, 4u);
  // Bytes has no comparison of its own, hence the conversion to a vector. The reply to 161 starts
  // with the channel, the one to 172 does not.
  EXPECT_EQ(gen2test::tcp(*model, 161, {1}).payload,
            (std::vector<uint8_t>(Bytes().u8(1).be32(700).be16(12).f32(0.75f))));
  EXPECT_EQ(gen2test::tcp(*model, 172, {1}).payload,
            (std::vector<uint8_t>(Bytes().be32(9000).be16(4))));

  // Trigger input 1 routed to both outputs: output 2 leaves input 2.
  ASSERT_EQ(gen2test::tcp(*model, 130, {1, 0x03, 1}).status, 0);
  // The middle byte is a mask of outputs, so 0x03 names outputs 1 and 2 and the trigger of output
  // 2 becomes 1.
  EXPECT_EQ(model->active_pulse_config(2).trigger, 1);
  EXPECT_EQ(gen2test::tcp(*model, 131, {1}).payload, (std::vector<uint8_t>{1, 0x03, 1}));
  EXPECT_EQ(gen2test::tcp(*model, 131, {2}).payload[1], 0);
}

TEST_F(Gen2Pulse, SupplyFollowsTheLimitAndThe48VSetting) {
  EXPECT_EQ(gen2test::tcp(*model, 132, Bytes().u8(1).f32(55.0f)).status, 0);
  EXPECT_EQ(gen2test::tcp(*model, 133, {1}).payload, (std::vector<uint8_t>(Bytes().f32(55.0f))));
  // With EEPROM byte 71 set to 1, the 55 V request that passed above is refused by the same
  // running model.
  model->eeprom_write(71, {1});
  EXPECT_EQ(gen2test::tcp(*model, 132, Bytes().u8(1).f32(55.0f)).status, 65121);
  EXPECT_EQ(gen2test::tcp(*model, 132, Bytes().u8(1).f32(-1.0f)).status, 65117);
  // A bad channel gives 64876 here, while command 173 answers 65125 for one.
  EXPECT_EQ(gen2test::tcp(*model, 132, Bytes().u8(3).f32(5.0f)).status, 64876);
}

TEST_F(Gen2Pulse, ImpossibleConfigurationsAreRefusedAndChangeNothing) {
  struct Case {
    uint8_t channel;
    uint32_t width;
    float current;
    uint16_t status;
  };
  const Case cases[] = {
      {0, 100, 1.0f, 65125},                              // no output 0
      {3, 100, 1.0f, 65125},     {1, 100, -1.0f, 65014},  // negative current
      {1, 100, 25.0f, 65122},                             // beyond the head's rating
      {1, 2000000, 0.1f, 65124},                          // beyond the head's longest pulse
  };
  // The whole record of output 1 is kept, so a refused request that had stored even one field
  // would show at the end.
  Gen2PulseConfig before = model->active_pulse_config(1);
  for (const Case& c : cases) {
    EXPECT_EQ(gen2test::tcp(*model, 173, set_request(c.channel, c.width, c.current, 1)).status,
              c.status);
  }
  EXPECT_EQ(model->active_pulse_config(1), before);
}

TEST_F(Gen2Pulse, AbsentHeadCanRefuseThePulseConfiguration) {
  model->set_head_attached(2, false);
  // Detaching the head is not enough for a refusal; the read still succeeds until the switch below
  // is turned on.
  EXPECT_EQ(gen2test::tcp(*model, 174, {2}).status, 0);
  model->set_absent_head_refuses_pulse_config(true);
  // The elements are spelled as uint8_t so that the list has that type, and int{opcode} prints a
  // number instead of a character.
  for (uint8_t opcode : {uint8_t{174}, uint8_t{175}, uint8_t{177}}) {
    EXPECT_EQ(gen2test::tcp(*model, opcode, {2}).status, 65185) << int{opcode};
  }
  EXPECT_EQ(gen2test::tcp(*model, 174, {1}).status, 0);
}

TEST_F(Gen2Pulse, SoftwareTriggersCountPerOutput) {
  gen2test::tcp(*model, 136, {2});
  // One trigger over each transport: both add to the same counter of output 2.
  gen2test::usb(*model, 136, {2});
  EXPECT_EQ(model->trigger_count(1), 0u);
  EXPECT_EQ(model->trigger_count(2), 2u);
  EXPECT_EQ(gen2test::tcp(*model, 136, {7}).status, 65125);
}

TEST_F(Gen2Pulse, PulseOutputSelectorTravelsOnlyOverUsb) {
  gen2test::usb(*model, 137, {9, 1});  // value 9 into register 1
  gen2test::tcp(*model, 137, {4});     // TCP has no selector: register 0
  EXPECT_EQ(gen2test::usb(*model, 138, {1}).payload[0], 9);
  EXPECT_EQ(gen2test::tcp(*model, 138).payload, std::vector<uint8_t>{4});

  // A USB report cut short before the selector means register 0 too.
  using Transport = vantorsim::Transport;
  // The three bytes are report id, opcode and value. The usb helper would pad the frame to a full
  // report, so this one goes to answer_frame directly.
  ASSERT_EQ(gen2test::answer_frame(*model, Transport::Usb, {1, 137, 6}).status, 0);
  gen2test::Reply shortened = gen2test::answer_frame(*model, Transport::Usb, {1, 138});
  ASSERT_EQ(shortened.status, 0);
  EXPECT_EQ(shortened.payload[0], 6);
  // Register 1 still holds 9, so the short write went to register 0 alone.
  EXPECT_EQ(gen2test::usb(*model, 138, {1}).payload[0], 9);
}

}  // namespace
