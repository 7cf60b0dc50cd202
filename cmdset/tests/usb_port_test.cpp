// Which device a USB port opens: by position among the controllers, by
// serial number, and only when the product string matches.
#include <gtest/gtest.h>

#include <string>

#include "sim_fixture.h"

namespace {

using cmdset_test::kProduct;

// The serial is set in both the general and the USB options, so the two never disagree.
vantorsim::Gen2Options device_options(const std::string& serial, const std::string& product) {
  vantorsim::Gen2Options options;
  options.serial = serial;
  options.usb.product = product;
  options.usb.serial = serial;
  return options;
}

// The fixture's controller is device0 (serial E5800123); a second one is
// attached after it in enumeration order.
class CmdsetUsbPort : public cmdset_test::SimFixture {
 protected:
  // Keeps only a pointer to the simulator that add_usb_device returns; nothing in this class frees
  // it. Until this is called, second_ stays null and answering() cannot give 1.
  void attach_second(const std::string& product = kProduct) {
    second_ = &add_usb_device("device1", device_options("E5800999", product));
  }

  // Which simulator got the port's command.
  int answering(uint8_t port) {
    // Both counts are taken before the command because the logs keep growing; the simulator whose
    // count rose is the one the port is open on. A failed status call gives -1, as does a command
    // that neither simulator logged.
    size_t first = requests().size();
    size_t second = second_ != nullptr ? second_->controller().request_count() : 0;
    uint16_t word = 0;
    if (tkcmdset_status(port, &word) != 0) return -1;
    if (requests().size() > first) return 0;
    if (second_ != nullptr && second_->controller().request_count() > second) return 1;
    return -1;
  }

  vantorsim::Simulator* second_ = nullptr;
};

// A null and an empty serial both choose by position. With two controllers attached, positions 0
// and 1 open side by side and position 2 has nothing to open.
TEST_F(CmdsetUsbPort, PortsCountControllersInEnumerationOrder) {
  attach_second();
  ASSERT_EQ(0, tkcmdset_init_ex(0, kProduct, nullptr));
  ASSERT_EQ(0, tkcmdset_init_ex(1, kProduct, ""));
  EXPECT_EQ(0, answering(0));
  EXPECT_EQ(1, answering(1));
  EXPECT_EQ(TKCMDSET_DEVICE_NOT_FOUND_ERR, tkcmdset_init_ex(2, kProduct, nullptr));
}

// Port 0 is initialized twice without a shutdown between: the matching serial moves it to the
// second controller, then the unknown serial brings it back to the one at position 0.
TEST_F(CmdsetUsbPort, SerialNumberWinsOverPositionAndFallsBackToIt) {
  attach_second();
  ASSERT_EQ(0, tkcmdset_init_ex(0, kProduct, "E5800999"));
  EXPECT_EQ(1, answering(0));
  ASSERT_EQ(0, tkcmdset_init_ex(0, kProduct, "NO-SUCH-SERIAL"));
  EXPECT_EQ(0, answering(0));
}

// Only the third device reports the other product, so ports 0 and 1 fail and port 2 opens: a
// mismatch at the position ends the attempt instead of moving on to a later match.
TEST_F(CmdsetUsbPort, DeviceAtThePositionMustReportTheProduct) {
  attach_second();
  EXPECT_EQ(TKCMDSET_DEVICE_NOT_FOUND_ERR, tkcmdset_init_ex(0, "Other Controller", nullptr));
  // The second device is not taken for port 0 even though it matches.
  vantorsim::Gen2Options options = device_options("E5800777", "Other Controller");
  add_usb_device("device2", options);
  EXPECT_EQ(TKCMDSET_DEVICE_NOT_FOUND_ERR, tkcmdset_init_ex(1, "Other Controller", nullptr));
  EXPECT_EQ(0, tkcmdset_init_ex(2, "Other Controller", nullptr));
}

// 125 is the longest name accepted; the argument test below has 126 refused. The altered name
// keeps the same length, so a comparison stopping after 124 characters would wrongly accept it.
TEST_F(CmdsetUsbPort, ProductOf125CharactersIsComparedWhole) {
  const std::string longest(125, 'P');
  attach_second(longest);
  EXPECT_EQ(0, tkcmdset_init_ex(1, longest.c_str(), nullptr));
  EXPECT_EQ(1, answering(1));
  // One character off at the very end: another product.
  std::string almost = longest.substr(0, 124) + "Q";
  EXPECT_EQ(TKCMDSET_DEVICE_NOT_FOUND_ERR, tkcmdset_init_ex(1, almost.c_str(), nullptr));
}

// The argument codes differ from the device-not-found code, which tells a refused argument from a
// search that found nothing.
TEST_F(CmdsetUsbPort, BadArgumentsAreRefusedBeforeEnumerating) {
  const std::string too_long(126, 'P');
  EXPECT_EQ(TKUSB_INVALID_DEVICE_NAME_ERR, tkcmdset_init_ex(0, too_long.c_str(), nullptr));
  EXPECT_EQ(TKUSB_INVALID_DEVICE_NAME_ERR, tkcmdset_init_ex(0, "", nullptr));
  EXPECT_EQ(TKUSB_INVALID_DEVICE_NAME_ERR, tkcmdset_init_ex(0, nullptr, nullptr));
  EXPECT_EQ(TKUSB_INVALID_PORT_ERR, tkcmdset_init_ex(50, kProduct, nullptr));
  EXPECT_EQ(TKUSB_INVALID_PORT_ERR, tkcmdset_shutdown(50));
}

// Initializing an open port again succeeds, but a failed attempt does not keep the earlier
// connection: status then reports an uninitialized port.
TEST_F(CmdsetUsbPort, FailedReopenLeavesThePortClosed) {
  ASSERT_EQ(0, tkcmdset_init_ex(0, kProduct, nullptr));
  ASSERT_EQ(0, tkcmdset_init_ex(0, kProduct, nullptr));
  EXPECT_EQ(0, answering(0));
  EXPECT_EQ(TKCMDSET_DEVICE_NOT_FOUND_ERR, tkcmdset_init_ex(0, "Other Controller", nullptr));
  uint16_t word = 0;
  EXPECT_EQ(TKUSB_NO_PORT_INIT_ERR, tkcmdset_status(0, &word));
}

// Port 7 is in range, so closing it is harmless, whereas port 50 above is refused.
TEST_F(CmdsetUsbPort, ShutdownOfAPortNeverOpenedSucceeds) { EXPECT_EQ(0, tkcmdset_shutdown(7)); }

}  // namespace
