// The controller's network identity, unit and destination addresses, and
// the command set's HID feature report.
#include <gtest/gtest.h>

#include <initializer_list>

#include "command_support.h"

namespace {

using cmdset_test::Bytes;
using cmdset_test::error_fault;
using cmdset_test::opcode_of;
using cmdset_test::payload_head;

class CmdsetNetworkIdentity : public cmdset_test::OnEachTransport {};

TEST_P(CmdsetNetworkIdentity, SetThenGet) {
  // Addresses are passed as host integers and sent high byte first: 0xC0A80114 travels as C0 A8 01
  // 14, followed by mask and gateway in the same 12-byte payload.
  ASSERT_EQ(0, tkcmdset_set_ip(0, 0xC0A80114, 0xFFFFFF00, 0xC0A80101));
  const uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  ASSERT_EQ(0, tkcmdset_set_mac(0, mac));
  ASSERT_EQ(0, tkcmdset_set_unit_addr(0, 0x21));
  ASSERT_EQ(0, tkcmdset_set_dest_addr(0, 0x42));

  // The log is taken before any of the reads below, so it holds just the four set requests, in
  // call order.
  auto log = requests();
  ASSERT_EQ(4u, log.size());
  EXPECT_EQ(0xA9, opcode_of(log[0]));
  EXPECT_EQ((Bytes{0xC0, 0xA8, 0x01, 0x14, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0xA8, 0x01, 0x01}),
            payload_head(log[0], 12));
  EXPECT_EQ(Bytes(mac, mac + 6), payload_head(log[1], 6));
  EXPECT_EQ((Bytes{0x95, 0x21}), (Bytes{opcode_of(log[2]), payload_head(log[2], 1)[0]}));
  EXPECT_EQ((Bytes{0x97, 0x42}), (Bytes{opcode_of(log[3]), payload_head(log[3], 1)[0]}));

  // Looking at the simulator's own state shows that the values arrived, so the reads that follow
  // are not the only evidence.
  vantorsim::Gen2Network held = gen2().network();
  EXPECT_EQ(0xC0A80114u, held.address);
  EXPECT_EQ(0x02, held.mac[0]);

  uint32_t address = 0, mask = 0, gateway = 0;
  ASSERT_EQ(0, tkcmdset_get_ip(0, &address, &mask, &gateway));
  EXPECT_EQ(0xC0A80114u, address);
  EXPECT_EQ(0xFFFFFF00u, mask);
  EXPECT_EQ(0xC0A80101u, gateway);
  uint8_t back[6] = {};
  ASSERT_EQ(0, tkcmdset_get_mac(0, back));
  EXPECT_EQ(Bytes(mac, mac + 6), Bytes(back, back + 6));
  uint8_t unit = 0, destination = 0;
  ASSERT_EQ(0, tkcmdset_get_unit_addr(0, &unit));
  ASSERT_EQ(0, tkcmdset_get_dest_addr(0, &destination));
  EXPECT_EQ(0x21, unit);
  EXPECT_EQ(0x42, destination);
}

TEST_P(CmdsetNetworkIdentity, FailedReadsLeaveTheResults) {
  // Each fault is tied to one opcode, so the four reads fail independently of each other.
  for (uint8_t opcode : std::initializer_list<uint8_t>{0xA7, 0xA8, 0x96, 0x98}) {
    controller().set_fault(opcode, error_fault(TKCMDSET_INVALID_PARAM_ERR));
  }
  // Every result starts with a recognisable non-zero value, so clearing it on failure would show
  // up just like overwriting it.
  uint32_t address = 1, mask = 2, gateway = 3;
  uint8_t mac[6] = {9, 9, 9, 9, 9, 9}, unit = 4, destination = 5;
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_ip(0, &address, &mask, &gateway));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_mac(0, mac));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_unit_addr(0, &unit));
  EXPECT_EQ(TKCMDSET_INVALID_PARAM_ERR, tkcmdset_get_dest_addr(0, &destination));
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), (std::vector<uint32_t>{address, mask, gateway}));
  // The parentheses matter: Bytes(6, 9) is six bytes of 9, while braces would make the two bytes 6
  // and 9.
  EXPECT_EQ(Bytes(6, 9), Bytes(mac, mac + 6));
  EXPECT_EQ(4, unit);
  EXPECT_EQ(5, destination);
}

CMDSET_ON_EACH_TRANSPORT(CmdsetNetworkIdentity);

// Built on the plain simulator fixture instead of the per-transport one, because these tests
// choose for themselves which ports get USB, TCP or both.
class CmdsetFeatureReport : public cmdset_test::SimFixture {
 protected:
  // Keeps only requests marked as feature reports, in the order they were logged, so ordinary
  // commands sent while connecting do not disturb the comparisons.
  std::vector<Bytes> feature_reports() const {
    std::vector<Bytes> reports;
    for (const auto& request : requests()) {
      if (request.feature_report) reports.push_back(request.bytes);
    }
    return reports;
  }
};

TEST_F(CmdsetFeatureReport, FeaturesMapToTheirValues) {
  ASSERT_EQ(0, open_usb(0));
  struct Case {
    uint32_t feature;
    Bytes report;
  };
  // The leading 3 is the same in each report; the feature follows as its low 16 bits, high byte
  // first. The upper bits are dropped, so 0x51234 gives the same report as 0x1234, and 100 is sent
  // as 0x0064.
  const Case cases[] = {
      {101, {3, 0x00, 0x01}},    {102, {3, 0x00, 0x02}},     {103, {3, 0x00, 0x03}},
      {0x1234, {3, 0x12, 0x34}}, {0x51234, {3, 0x12, 0x34}}, {100, {3, 0x00, 0x64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feature);
    controller().clear_log();
    ASSERT_EQ(0, tkcmdset_set_feature(0, c.feature));
    EXPECT_EQ(std::vector<Bytes>{c.report}, feature_reports());
  }
}

// The report goes to the USB device even when the port's commands have
// moved to TCP, and needs one.
TEST_F(CmdsetFeatureReport, GoesToTheUsbDeviceWhateverTheTransport) {
  ASSERT_EQ(0, open_usb(0));
  // Port 0 now has both connections, and the report must still be logged as a feature report.
  ASSERT_EQ(0, connect_tcp(0));
  ASSERT_EQ(0, tkcmdset_set_feature(0, 102));
  EXPECT_EQ(std::vector<Bytes>{(Bytes{3, 0x00, 0x02})}, feature_reports());

  // Port 1 has TCP alone, which is not enough for a feature report. Port 50 is refused with a
  // different status, as an invalid port.
  ASSERT_EQ(0, connect_tcp(1));
  EXPECT_EQ(TKUSB_NO_PORT_INIT_ERR, tkcmdset_set_feature(1, 102));
  EXPECT_EQ(TKUSB_INVALID_PORT_ERR, tkcmdset_set_feature(50, 102));
  // The log was not cleared, so the count of one is the report sent on port 0, and neither refused
  // call added another.
  EXPECT_EQ(1u, feature_reports().size());
}

}  // namespace
