// A controller's IPv4 settings through the API.
#include <gtest/gtest.h>

#include <vector>

#include <common/stored_block.h>

#include "api_fixture.h"

namespace {

constexpr uint8_t kOpSetIp = 0xA9;
constexpr uint8_t kOpSetMac = 0xAA;

// The base SetUp comes first because it sets the folders that the simulator and the libraries use.
// The log is cleared after connecting, so a count of zero later means that the call under test
// sent nothing.
class Addressing : public apitest::ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    start_gen2();
    ASSERT_EQ(connect(0), 0);
    clear_log();
  }
};

TEST_F(Addressing, ReadsTheSettingsAsTexts) {
  // Room for the longest texts with their terminating zero: 15 + 1 for an address, 17 + 1 for a
  // MAC.
  char address[16], mask[16], gateway[16], mac[18];
  ASSERT_EQ(api_get_vantor_ipaddr(0, address, mask, gateway, mac), 0);
  EXPECT_STREQ(address, "192.168.1.50");
  EXPECT_STREQ(mask, "255.255.255.0");
  EXPECT_STREQ(gateway, "192.168.1.1");
  EXPECT_STREQ(mac, "00:1B:2C:3D:4E:5F");
}

TEST_F(Addressing, ChangesTheSettings) {
  ASSERT_EQ(api_set_vantor_ipaddr(0, "10.0.7.9", "255.0.0.0", "10.0.0.1"), 0);
  const vantorsim::Gen2Network network = gen2().network();
  EXPECT_EQ(network.address, 0x0A000709u);
  EXPECT_EQ(network.mask, 0xFF000000u);
  EXPECT_EQ(network.gateway, 0x0A000001u);
}

TEST_F(Addressing, MalformedTextsSendNothing) {
  // Too few parts, an octet above 255, a trailing character, an empty text and a null pointer.
  // Each is tried as address and as gateway beside valid other arguments.
  const char* bad[] = {"192.168.1", "192.168.1.256", "192.168.1.5x", "", nullptr};
  for (const char* text : bad) {
    EXPECT_EQ(api_set_vantor_ipaddr(0, text, "255.255.255.0", "192.168.1.1"),
              TKCMDSET_INVALID_PARAM_ERR)
        << (text ? text : "null");
    EXPECT_EQ(api_set_vantor_ipaddr(0, "192.168.1.5", "255.255.255.0", text),
              TKCMDSET_INVALID_PARAM_ERR)
        << (text ? text : "null");
  }
  EXPECT_EQ(request_count(), 0u);
}

TEST_F(Addressing, ResetTakesTheManufacturedAddress) {
  std::vector<uint8_t> block = gen2().eeprom_read(0, 128);
  const std::vector<uint8_t> mac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  std::copy(mac.begin(), mac.end(), block.begin() + 61);
  const std::vector<uint8_t> address = {20, 1, 168, 192};  // 192.168.1.20, little-endian
  std::copy(address.begin(), address.end(), block.begin() + 67);
  // Sealing comes after both edits, since it makes the CRC match the content; a block with a wrong
  // CRC is refused, as the next test shows.
  common::stored_block_seal(block.data(), block.size());
  gen2().eeprom_write(0, block);

  ASSERT_EQ(api_reset_default_tcp(0), 0);
  const vantorsim::Gen2Network network = gen2().network();
  EXPECT_EQ(network.address, 0xC0A80114u);
  EXPECT_EQ(network.mask, 0xFFFFFF00u);
  // After a reset the controller's own address is also its gateway.
  EXPECT_EQ(network.gateway, 0xC0A80114u);
  EXPECT_EQ(std::vector<uint8_t>(network.mac.begin(), network.mac.end()), mac);
}

TEST_F(Addressing, ResetWithADamagedBlockChangesNothing) {
  gen2().eeprom_write(0, {0x00, 0x00});  // CRC wrong
  // Taken after the damage, so the comparison shows only what the reset did.
  const vantorsim::Gen2Network before = gen2().network();
  EXPECT_EQ(api_reset_default_tcp(0), API_INVALID_CONFIG_CRC_ERR);
  EXPECT_TRUE(gen2().network() == before);
  // Equal settings alone would not reveal a write of the same values, so the log must hold neither
  // command.
  for (uint8_t op : opcodes()) {
    EXPECT_NE(op, kOpSetIp);
    EXPECT_NE(op, kOpSetMac);
  }
}

TEST_F(Addressing, ResetReportsAFailedCommand) {
  controller().set_fault(kOpSetMac, {vantorsim::FaultKind::ErrorResponse, 65014, "", 1});
  EXPECT_EQ(api_reset_default_tcp(0), 65014);
}

// Not derived from Addressing, whose SetUp would already open a second-generation controller.
class AddressingFirstGeneration : public apitest::ApiFixture {};

TEST_F(AddressingFirstGeneration, ResetIsNotOffered) {
  start_gen1();
  ASSERT_EQ(init(0), 0);
  clear_log();
  EXPECT_EQ(api_reset_default_tcp(0), API_NOT_ON_FIRST_GENERATION);
  EXPECT_EQ(request_count(), 0u);
}

TEST_F(AddressingFirstGeneration, ReadsAndChangesTheSettings) {
  start_gen1();
  ASSERT_EQ(init(0), 0);
  ASSERT_EQ(api_set_vantor_ipaddr(0, "172.20.1.2", "255.255.0.0", "172.20.0.1"), 0);
  char address[16], mask[16], gateway[16], mac[18];
  ASSERT_EQ(api_get_vantor_ipaddr(0, address, mask, gateway, mac), 0);
  EXPECT_STREQ(address, "172.20.1.2");
  EXPECT_STREQ(mask, "255.255.0.0");
  EXPECT_STREQ(gateway, "172.20.0.1");
}

}  // namespace
