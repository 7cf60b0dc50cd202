// The identity and status commands, decoded from the simulator's answers on
// both transports.
#include <gtest/gtest.h>

#include <cstring>

#include "command_support.h"

namespace {

class CmdsetIdentity : public cmdset_test::OnEachTransport {};

TEST_P(CmdsetIdentity, FirmwareTextOfTwentyCharactersGetsATerminator) {
  gen2().set_firmware_revision(1000);
  char text[TKCMDSET_FW_TEXT_SIZE + 4];
  std::memset(text, '#', sizeof text);
  ASSERT_EQ(0, tkcmdset_fw_version(0, text));
  EXPECT_STREQ("6300-000917-004.1000", text);
}

TEST_P(CmdsetIdentity, SystemInformationIsCopiedWhole) {
  uint8_t record[TKCMDSET_SYSINFO_SIZE + 1];
  std::memset(record, 0xEE, sizeof record);
  ASSERT_EQ(0, tkcmdset_get_sysinfo(0, record));
  EXPECT_EQ(0, std::strncmp("6300-000917-004.017", reinterpret_cast<char*>(record), 20));
  EXPECT_EQ(0xEE, record[TKCMDSET_SYSINFO_SIZE]);  // and not a byte more
  // Bytes after the texts' NULs are the controller's too, not padding of ours.
  uint8_t again[TKCMDSET_SYSINFO_SIZE];
  std::memset(again, 0x11, sizeof again);
  ASSERT_EQ(0, tkcmdset_get_sysinfo(0, again));
  EXPECT_EQ(0, std::memcmp(record, again, sizeof again));
}

TEST_P(CmdsetIdentity, ErrorQueueIsReadUntilEmpty) {
  gen2().push_error(TKLIGHT_NOT_PRESENT_ERR);
  uint16_t code = 0;
  uint8_t count = 0;
  ASSERT_EQ(0, tkcmdset_get_error(0, &code, &count));
  EXPECT_EQ(TKLIGHT_NOT_PRESENT_ERR, code);
  EXPECT_GE(count, 1);
  ASSERT_EQ(0, tkcmdset_get_error(0, &code, &count));
  EXPECT_EQ(0, count);
}

TEST_P(CmdsetIdentity, ControllerRefusalComesBackAsItsOwnStatus) {
  controller().set_fault(0x02, {vantorsim::FaultKind::ErrorResponse, 0xFDF6});
  uint16_t word = 9;
  EXPECT_EQ(65014, tkcmdset_status(0, &word));
  EXPECT_EQ(0, word);
}

CMDSET_ON_EACH_TRANSPORT(CmdsetIdentity);

}  // namespace
