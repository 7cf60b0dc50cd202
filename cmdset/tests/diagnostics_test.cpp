// Diagnostics, special functions, firing, the analogue and digital
// channels, and the hardware version and serial number texts.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "command_support.h"
#include "common/bytes.h"
#include "common/stored_block.h"

namespace {

using cmdset_test::Bytes;
using cmdset_test::RequestCase;
using cmdset_test::error_fault;

class CmdsetDiagnosticRequests : public cmdset_test::TcpRequests {};

// Channel numbers differ from row to row and multi-byte values have distinct bytes, so a swapped
// argument or byte order changes the payload. For example, function 112 must go out as 00 70. The
// results land in shared variables and are not checked here.
TEST_F(CmdsetDiagnosticRequests, EachExportSendsItsPayload) {
  uint32_t u32 = 0;
  uint16_t u16 = 0;
  uint8_t u8 = 0;
  const RequestCase cases[] = {
      {"run_diags", [] { return tkcmdset_run_diags(0, 7); }, 0x03, {7}},
      {"special",
       [&] { return tkcmdset_special(0, 112, 0x01020304, &u32); },
       0x05,
       {0x00, 0x70, 0x01, 0x02, 0x03, 0x04}},
      {"execute", [] { return tkcmdset_execute(0, 0xA1B2C3D4); }, 0x56, {0xA1, 0xB2, 0xC3, 0xD4}},
      {"trigger", [] { return tkcmdset_trigger(0, 2); }, 0x88, {2}},
      {"get_volts", [&] { return tkcmdset_get_volts(0, 3, &u32); }, 0x25, {3}},
      {"get_an_in", [&] { return tkcmdset_get_an_in(0, 4, &u16); }, 0x24, {4}},
      {"get_an_out", [&] { return tkcmdset_get_an_out(0, 5, &u16); }, 0x21, {5}},
      {"set_an_out", [] { return tkcmdset_set_an_out(0, 6, 0x1234); }, 0x20, {6, 0x12, 0x34}},
      {"get_dig_in", [&] { return tkcmdset_get_dig_in(0, 7, &u8); }, 0x42, {7}},
      {"get_dig_out", [&] { return tkcmdset_get_dig_out(0, 8, &u8); }, 0x41, {8}},
      {"set_dig_out", [] { return tkcmdset_set_dig_out(0, 9, 1); }, 0x40, {9, 1}},
  };
  expect_each_sends(cases);
}

class CmdsetDiagnostics : public cmdset_test::OnEachTransport {};

TEST_P(CmdsetDiagnostics, AnswersAreDecoded) {
  gen2().set_volts(3, 12.5f);
  gen2().set_analog_in(4, 0xBEEF);
  gen2().set_digital_in(7, true);
  gen2().set_user_data(0xCAFEF00D);

  uint32_t volts = 0, word = 0;
  ASSERT_EQ(0, tkcmdset_get_volts(0, 3, &volts));
  // The voltage comes back as the bit pattern of a float in a 32-bit integer, not as a converted
  // number: 12.5 arrives as 0x41480000.
  EXPECT_EQ(common::float_bits(12.5f), volts);
  ASSERT_EQ(0, tkcmdset_special(0, 112, 0, &word));
  EXPECT_EQ(0xCAFEF00Du, word);

  uint16_t in = 0, out = 0;
  ASSERT_EQ(0, tkcmdset_get_an_in(0, 4, &in));
  EXPECT_EQ(0xBEEF, in);
  ASSERT_EQ(0, tkcmdset_set_an_out(0, 5, 0x1234));
  // Reads back the channel just set, so this depends on the call before it.
  ASSERT_EQ(0, tkcmdset_get_an_out(0, 5, &out));
  EXPECT_EQ(0x1234, out);

  // Any nonzero state byte reads as 1.
  uint8_t digital_in = 0, digital_out = 0;
  ASSERT_EQ(0, tkcmdset_get_dig_in(0, 7, &digital_in));
  EXPECT_EQ(1, digital_in);
  ASSERT_EQ(0, tkcmdset_set_dig_out(0, 9, 0x80));
  ASSERT_EQ(0, tkcmdset_get_dig_out(0, 9, &digital_out));
  EXPECT_EQ(1, digital_out);

  ASSERT_EQ(0, tkcmdset_trigger(0, 2));
  EXPECT_EQ(1u, gen2().trigger_count(2));
  EXPECT_EQ(0, tkcmdset_run_diags(0, 1));
  EXPECT_EQ(0, tkcmdset_execute(0, 42));
}

TEST_P(CmdsetDiagnostics, FailedReadsLeaveZeroedResults) {
  // The element type is spelled out so that the literals are bytes and not ints. These are the
  // opcodes of the six reads below, and each one is refused by the controller.
  for (uint8_t opcode : std::initializer_list<uint8_t>{0x25, 0x24, 0x21, 0x42, 0x41, 0x05}) {
    controller().set_fault(opcode, error_fault(TKCMDSET_INVALID_PARAM_ERR));
  }
  // Starting from 9 proves that the calls clear their results on failure. This differs from
  // tkcmdset_read_mem, which leaves the caller's value as it was.
  uint32_t volts = 9, word = 9;
  uint16_t in = 9, out = 9;
  uint8_t digital_in = 9, digital_out = 9;
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_volts(0, 1, &volts));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_an_in(0, 1, &in));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_an_out(0, 1, &out));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_dig_in(0, 1, &digital_in));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_dig_out(0, 1, &digital_out));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_special(0, 112, 0, &word));
  EXPECT_EQ(0u, volts);
  EXPECT_EQ(0, in);
  EXPECT_EQ(0, out);
  EXPECT_EQ(0, digital_in);
  EXPECT_EQ(0, digital_out);
  EXPECT_EQ(0u, word);
}

TEST_P(CmdsetDiagnostics, SpecialWithoutAResultStillRunsTheCommand) {
  EXPECT_EQ(0, tkcmdset_special(0, 112, 0, nullptr));
  EXPECT_EQ(TKCMDSET_UNKNOWN_SPECIAL_ERR, tkcmdset_special(0, 0x7777, 0, nullptr));
  // Both calls reached the controller, so a null result does not suppress the command, and the
  // unknown function number is refused by the controller's answer and not by a check in the
  // library.
  EXPECT_EQ(2u, controller().request_count());
}

TEST_P(CmdsetDiagnostics, IdentityTextsAreTerminated) {
  char hardware[TKCMDSET_ID_TEXT_SIZE], serial[TKCMDSET_ID_TEXT_SIZE];
  // Without this fill, a zero already on the stack could pass for the terminator that the library
  // has to write.
  std::memset(hardware, '#', sizeof hardware);
  std::memset(serial, '#', sizeof serial);
  ASSERT_EQ(0, tkcmdset_hw_version(0, hardware));
  ASSERT_EQ(0, tkcmdset_serial_number(0, serial));
  EXPECT_STREQ(vantorsim::Gen2Options().hardware.c_str(), hardware);
  EXPECT_STREQ(vantorsim::Gen2Options().serial.c_str(), serial);
}

CMDSET_ON_EACH_TRANSPORT(CmdsetDiagnostics);

// Opens no port in a SetUp of its own, because where the texts come from depends on the transport
// and each test picks its own. The helpers change the simulated EEPROM directly, not through the
// library.
class CmdsetIdentityTexts : public cmdset_test::SimFixture {
 protected:
  // Rewrites a field of the manufacturing block and reseals it.
  void put_manufacturing_text(size_t offset, const char (&text)[17]) {
    // The whole 128-byte block is read and written back, because the seal is computed over all of
    // it and not just the changed field.
    Bytes block = gen2().eeprom_read(0, 128);
    // The array type admits only literals of 16 characters plus terminator, and the terminator is
    // not copied, so the field ends up completely full.
    std::memcpy(block.data() + offset, text, 16);
    // Has to follow the copy: a seal made earlier would not match the new text, and the block
    // would count as damaged.
    common::stored_block_seal(block.data(), block.size());
    gen2().eeprom_write(0, block);
  }
  void break_manufacturing_checksum() {
    Bytes block = gen2().eeprom_read(0, 128);
    // Flipping every bit is certain to change the byte, and the block is deliberately not
    // resealed. A second call would flip it back and make the block valid again.
    block[0] ^= 0xFF;
    gen2().eeprom_write(0, block);
  }
};

TEST_F(CmdsetIdentityTexts, SixteenCharactersFromEepromGetATerminator) {
  ASSERT_EQ(0, connect_tcp(0));
  // Offset 38 holds the hardware version and offset 6 the serial number. Each call reseals the
  // block, so the second edit keeps the first one.
  put_manufacturing_text(38, "HW-0123456789ABC");
  put_manufacturing_text(6, "SN-FEDCBA987654Z");
  char text[TKCMDSET_ID_TEXT_SIZE];
  std::memset(text, '#', sizeof text);
  ASSERT_EQ(0, tkcmdset_hw_version(0, text));
  EXPECT_STREQ("HW-0123456789ABC", text);
  ASSERT_EQ(0, tkcmdset_serial_number(0, text));
  EXPECT_STREQ("SN-FEDCBA987654Z", text);
}

TEST_F(CmdsetIdentityTexts, DamagedManufacturingBlockGivesAnEmptyTextOverTcpOnly) {
  // Both ports lead to the same controller, port 1 over TCP and port 0 over USB, so one damaged
  // block can be seen from both sides.
  ASSERT_EQ(0, connect_tcp(1));
  ASSERT_EQ(0, open_usb(0));
  break_manufacturing_checksum();
  char text[TKCMDSET_ID_TEXT_SIZE] = "stale";
  // A damaged block is not an error for the caller: the status is 0, and only the empty text tells
  // that nothing was found.
  EXPECT_EQ(0, tkcmdset_serial_number(1, text));
  EXPECT_STREQ("", text);
  EXPECT_EQ(0, tkcmdset_hw_version(1, text));
  EXPECT_STREQ("", text);

  // A USB controller reports its descriptors whatever its EEPROM holds, and
  // reading them is no command.
  controller().clear_log();
  EXPECT_EQ(0, tkcmdset_serial_number(0, text));
  EXPECT_STREQ(vantorsim::Gen2Options().serial.c_str(), text);
  EXPECT_EQ(0u, controller().request_count());
}

TEST_F(CmdsetIdentityTexts, UsbWithoutIndexedStringsReadsTheManufacturingBlock) {
  vantorsim::Gen2Options options;
  options.serial = "SN-FROM-EEPROM";
  options.usb.indexed_strings = false;  // as Linux's hidraw
  vantorsim::Simulator& device = add_usb_device("device1", options);
  // Opening by serial number selects the added device instead of the fixture's own, so the serial
  // has to be set in the options before the device is added.
  ASSERT_EQ(0, tkcmdset_init_ex(0, cmdset_test::kProduct, "SN-FROM-EEPROM"));
  char text[TKCMDSET_ID_TEXT_SIZE] = "stale";
  EXPECT_EQ(0, tkcmdset_serial_number(0, text));
  EXPECT_STREQ("SN-FROM-EEPROM", text);
  EXPECT_EQ(0, tkcmdset_hw_version(0, text));
  EXPECT_STREQ(options.hardware.c_str(), text);
  // Commands were sent to this device, which shows that the texts came from its EEPROM and not
  // from USB descriptors.
  EXPECT_GT(device.controller().request_count(), 0u);
}

TEST_F(CmdsetIdentityTexts, FailuresLeaveAnEmptyText) {
  ASSERT_EQ(0, connect_tcp(0));
  // 0x55 is the EEPROM read that fetches the texts over TCP; its status must reach the caller
  // unchanged.
  controller().set_fault(0x55, error_fault(TKCMDSET_EEMEM_ADDR_ERR));
  char text[TKCMDSET_ID_TEXT_SIZE] = "stale";
  EXPECT_EQ(TKCMDSET_EEMEM_ADDR_ERR, tkcmdset_hw_version(0, text));
  EXPECT_STREQ("", text);

  // The failed call before this emptied the buffer, so it is refilled to show that the next
  // failure clears it as well. Port 3 is valid but unopened, while port 50 is out of range.
  std::strcpy(text, "stale");
  EXPECT_EQ(TKUSB_NO_PORT_INIT_ERR, tkcmdset_serial_number(3, text));  // never opened
  EXPECT_STREQ("", text);
  std::strcpy(text, "stale");
  EXPECT_EQ(TKUSB_INVALID_PORT_ERR, tkcmdset_hw_version(50, text));
  EXPECT_STREQ("", text);
}

}  // namespace
