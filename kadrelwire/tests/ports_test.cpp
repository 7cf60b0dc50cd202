// What the library refuses before it talks to any controller.
#include <gtest/gtest.h>

#include <string>

#include "kdx8.h"

namespace {

// Makes each call fail, or finish with nothing to do, on its arguments or on a closed port alone,
// so no test here needs a simulator.
TEST(KadrelwirePorts, PortsFromFiftyAreRefusedEverywhere) {
  uint32_t word = 7;
  EXPECT_EQ(kdx8_init_ex(50, "Orv Vantor 58 Controller", nullptr), KDX8_INVALID_PORT_ERR);
  EXPECT_EQ(kdx8_connect(50, nullptr, "127.0.0.1"), KDX8_INVALID_PORT_ERR);
  EXPECT_EQ(kdx8_shutdown(255), KDX8_INVALID_PORT_ERR);
  EXPECT_EQ(kdx8_status(50, &word), KDX8_INVALID_PORT_ERR);
  EXPECT_EQ(word, 0u);  // cleared before anything else
}

TEST(KadrelwirePorts, ProductStringMustBeOneTo125Characters) {
  EXPECT_EQ(kdx8_init_ex(0, nullptr, nullptr), KDX8_INVALID_ARGUMENT_ERR);
  EXPECT_EQ(kdx8_init_ex(0, "", nullptr), KDX8_INVALID_ARGUMENT_ERR);
  // 126 is one past the longest accepted length.
  EXPECT_EQ(kdx8_init_ex(0, std::string(126, 'a').c_str(), nullptr), KDX8_INVALID_ARGUMENT_ERR);
}

TEST(KadrelwirePorts, CommandsOnAClosedPortFailWithoutTraffic) {
  // Makes the closed state certain whatever ran earlier in this process.
  ASSERT_EQ(kdx8_shutdown(3), 0);  // closing a closed port is fine
  char text[KDX8_ID_TEXT_SIZE] = "old";
  uint8_t buffer[16];
  EXPECT_EQ(kdx8_fw_version(3, text), KDX8_PORT_NOT_OPEN_ERR);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(kdx8_read_eemem_block(3, 0, buffer, sizeof buffer), KDX8_PORT_NOT_OPEN_ERR);
  EXPECT_EQ(kdx8_read_eemem_block(3, 0, buffer, 0), 0);  // nothing to move
  // 0xFFF8 + 9 = 0x10001, past the end of the 16-bit address space. The argument error wins over
  // the closed port, so this check comes first.
  EXPECT_EQ(kdx8_read_eemem_block(3, 0xFFF8, buffer, 9), KDX8_INVALID_ARGUMENT_ERR);
  // Null results are also refused ahead of the port check.
  EXPECT_EQ(kdx8_get_pulse(3, 1, nullptr, nullptr, nullptr), KDX8_INVALID_ARGUMENT_ERR);
}

TEST(KadrelwirePorts, ConnectNeedsAHost) {
  EXPECT_EQ(kdx8_connect(4, nullptr, nullptr), KDX8_INVALID_ARGUMENT_ERR);
}

}  // namespace
