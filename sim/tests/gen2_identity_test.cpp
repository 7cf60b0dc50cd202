/*
 * Checks what the second-generation controller reports about itself and the values it keeps:
 * identity texts, error queue, special functions, diagnostics, channels, memory and network
 * settings. Each test starts from a new model, changes it through a setter or a command, and reads
 * the result back, mostly with another opcode over TCP. Multi-byte numbers travel high byte first,
 * which is how the expected byte lists are to be read.
 */
#include <gtest/gtest.h>

#include <string>

#include "gen2_wire.h"

using gen2test::Bytes;

namespace {

// Cuts a fixed-size field at its first NUL. If there is none, find returns npos and the whole
// field is kept. The field must lie inside the bytes, as nothing here checks that.
std::string text_of(const std::vector<uint8_t>& bytes, size_t offset, size_t size) {
  std::string text(bytes.begin() + static_cast<long>(offset),
                   bytes.begin() + static_cast<long>(offset + size));
  return text.substr(0, text.find('\0'));
}

// Runs opcode 5 with a function number and its value. A refusal also gives 0, so a caller who must
// tell it from a real zero has to pass status.
uint32_t special(vantorsim::Gen2Model& model, uint16_t function, uint32_t value,
                 uint16_t* status = nullptr) {
  gen2test::Reply reply = gen2test::tcp(model, 5, Bytes().be16(function).be32(value));
  if (status != nullptr) *status = reply.status;
  return reply.status == 0 ? gen2test::be32_at(reply.payload, 0) : 0;
}

class Gen2Identity : public ::testing::Test {
 protected:
  std::unique_ptr<vantorsim::Gen2Model> model = vantorsim::make_gen2_model();
};

TEST_F(Gen2Identity, FirmwareTextFollowsTheRevision) {
  EXPECT_EQ(text_of(gen2test::tcp(*model, 1).payload, 0, 20), "6300-000917-004.017");
  // The revision fills the last three digits of the text, padded with zeros, so 8 becomes 008.
  model->set_firmware_revision(8);
  std::vector<uint8_t> sysinfo = gen2test::tcp(*model, 153).payload;
  // The three texts sit in fields of 20 bytes at offsets 0, 20 and 40.
  ASSERT_EQ(sysinfo.size(), 84u);
  EXPECT_EQ(text_of(sysinfo, 0, 20), "6300-000917-004.008");
  EXPECT_EQ(text_of(sysinfo, 20, 20), "58E-PCB-REV-D");
  EXPECT_EQ(text_of(sysinfo, 40, 20), "E5800123");
}

TEST_F(Gen2Identity, UsbIdentityCarriesTheTexts) {
  vantorsim::Gen2Options options;
  // Only the serial is set, so the hardware text below still comes from the defaults.
  options.serial = "E5800999";
  vantorsim::UsbIdentity usb = vantorsim::make_gen2_model(options)->usb_identity();
  EXPECT_EQ(usb.vendor_id, 0x0483);
  EXPECT_EQ(usb.product_id, 0x5A3C);
  EXPECT_EQ(usb.product, "Orv Vantor 58 Controller");
  EXPECT_EQ(usb.serial, "E5800999");
  EXPECT_EQ(usb.hardware, "58E-PCB-REV-D");
}

TEST_F(Gen2Identity, ErrorQueueEmptiesOneEntryAtATime) {
  model->push_error(65185);
  model->push_error(65434);
  // The entry comes first and the count last: 0xFEA1 is 65185, and 2 includes the entry being
  // taken. The count then falls to 1, and an empty queue answers with zeros instead of an error.
  EXPECT_EQ(gen2test::tcp(*model, 154).payload, (std::vector<uint8_t>{0xFE, 0xA1, 2}));
  EXPECT_EQ(gen2test::tcp(*model, 154).payload, (std::vector<uint8_t>{0xFF, 0x9A, 1}));
  EXPECT_EQ(gen2test::tcp(*model, 154).payload, (std::vector<uint8_t>{0, 0, 0}));

  // Forty errors are more than the queue's 32 places. It stops growing, and its last place holds
  // 64826 in place of the error pushed.
  for (int i = 0; i < 40; ++i) model->push_error(65014);
  std::vector<uint16_t> queue = model->error_queue();
  EXPECT_EQ(queue.size(), 32u);
  EXPECT_EQ(queue.back(), 64826);  // the overflow marks its loss
}

TEST_F(Gen2Identity, SpecialFunctions) {
  model->set_head_number(1, 4711);
  model->set_user_data(0x12345678);
  // Value 0 gives the number that was set for head 1, whereas function 96 below counts its outputs
  // from 1.
  EXPECT_EQ(special(*model, 81, 0), 4711u);
  EXPECT_EQ(special(*model, 112, 0), 0x12345678u);

  // The measured current tracks the active one unless a test sets it.
  EXPECT_FLOAT_EQ(common::bits_float(special(*model, 96, 2)),
                  model->active_pulse_config(2).current);
  // From here the set value replaces the tracked one. The answer is the float's raw bit pattern in
  // an integer, so bits_float has to turn it back.
  model->set_measured_current(2, 0.37f);
  EXPECT_FLOAT_EQ(common::bits_float(special(*model, 96, 2)), 0.37f);

  model->set_head_attached(1, false);
  EXPECT_EQ(special(*model, 81, 0), 0u);

  // Here the status is needed, because an output that does not exist and an unknown function both
  // come back from special as 0.
  uint16_t status = 0;
  special(*model, 96, 3, &status);
  EXPECT_EQ(status, 65125);
  special(*model, 77, 0, &status);
  EXPECT_EQ(status, 65015);
}

TEST_F(Gen2Identity, DiagnosticsFailOnlyForTheChosenSelector) {
  model->fail_diagnostic(4, 65320);
  EXPECT_EQ(gen2test::tcp(*model, 3, {4}).status, 65320);
  EXPECT_EQ(gen2test::tcp(*model, 3, {5}).status, 0);
  // The failure lasts until it is cleared; asking for selector 4 does not use it up.
  model->clear_diagnostic_failure();
  EXPECT_EQ(gen2test::tcp(*model, 3, {4}).status, 0);
}

TEST_F(Gen2Identity, ChannelsKeepWhatTheyAreGiven) {
  model->set_volts(2, 23.5f);
  model->set_analog_in(3, 0x0456);
  model->set_digital_in(1, true);
  // The replies to these two writes are not looked at; the reads with opcodes 33 and 65 below show
  // whether they took effect.
  gen2test::tcp(*model, 32, Bytes().u8(6).be16(0xBEEF));
  gen2test::tcp(*model, 64, {7, 0x80});
  EXPECT_FLOAT_EQ(gen2test::f32_at(gen2test::tcp(*model, 37, {2}).payload, 0), 23.5f);
  EXPECT_EQ(gen2test::tcp(*model, 36, {3}).payload, (std::vector<uint8_t>{0x04, 0x56}));
  EXPECT_EQ(gen2test::tcp(*model, 66, {1}).payload, std::vector<uint8_t>{1});
  EXPECT_EQ(gen2test::tcp(*model, 33, {6}).payload, (std::vector<uint8_t>{0xBE, 0xEF}));
  EXPECT_EQ(gen2test::tcp(*model, 65, {7}).payload, std::vector<uint8_t>{0x80});
  // Channels out of range are refused with a code that differs by kind, 64986 for opcode 37 and
  // 65506 for opcode 66.
  EXPECT_EQ(gen2test::tcp(*model, 37, {16}).status, 64986);
  EXPECT_EQ(gen2test::tcp(*model, 66, {200}).status, 65506);
}

TEST_F(Gen2Identity, MemoryIsItsOwnAddressSpace) {
  // Address, length and three data bytes make 9, and the filler of 109 brings the payload to the
  // fixed 118. The length of 3 marks where the data ends.
  std::vector<uint8_t> block =
      Bytes().be32(0x20001000).be16(3).u8(0xA1).u8(0xA2).u8(0xA3).fill(109);
  ASSERT_EQ(gen2test::tcp(*model, 82, block).status, 0);
  gen2test::tcp(*model, 80, Bytes().be32(0).u8(0x5A).u8(0));
  EXPECT_EQ(gen2test::tcp(*model, 81, Bytes().be32(0x20001001)).payload[0], 0xA2);
  EXPECT_EQ(gen2test::tcp(*model, 81, Bytes().be32(0)).payload[0], 0x5A);
  std::vector<uint8_t> read = gen2test::tcp(*model, 83, Bytes().be32(0x20001000).be16(3)).payload;
  EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + 3),
            (std::vector<uint8_t>{0xA1, 0xA2, 0xA3}));
  // Address 0 was written above as memory. Finding another value in EEPROM byte 0 shows that the
  // two do not share storage.
  EXPECT_NE(model->eeprom_read(0, 1)[0], 0x5A);
}

TEST_F(Gen2Identity, NetworkIdentityIsKeptAndAnnounced) {
  ASSERT_EQ(
      gen2test::tcp(*model, 169, Bytes().be32(0xC0A80114).be32(0xFFFFFF00).be32(0xC0A80101)).status,
      0);
  ASSERT_EQ(gen2test::tcp(*model, 170, {0x02, 0x11, 0x22, 0x33, 0x44, 0x55}).status, 0);
  gen2test::tcp(*model, 149, {7});
  gen2test::tcp(*model, 151, {9});
  EXPECT_EQ(gen2test::tcp(*model, 167).payload,
            (std::vector<uint8_t>{0xC0, 0xA8, 0x01, 0x14, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0xA8, 0x01,
                                  0x01}));
  EXPECT_EQ(gen2test::tcp(*model, 168).payload,
            (std::vector<uint8_t>{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}));
  EXPECT_EQ(gen2test::tcp(*model, 150).payload, std::vector<uint8_t>{7});
  EXPECT_EQ(gen2test::tcp(*model, 152).payload, std::vector<uint8_t>{9});

  std::string reply = model->discovery_reply();
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // reply begins with the name.
  EXPECT_EQ(reply.rfind("Orvanel Vantor 58E", 0), 0u);
  EXPECT_NE(reply.find("192.168.1.20"), std::string::npos);
  // The manufactured address stays as it was, for a reset to go back to.
  EXPECT_EQ(model->eeprom_read(67, 4), (std::vector<uint8_t>{50, 1, 168, 192}));
}

}  // namespace
