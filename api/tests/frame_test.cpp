// Opening ports, the choice of generation, and the calls that follow from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <kdx8.h>

#include "api_fixture.h"

namespace {

// Follows a port from opening to shutdown and checks which generation it ends up on. Opening tries
// the second generation and can fall back to the first; that choice then decides how the version,
// status, error and name calls behave. The tests start a simulator, open a port with init for USB
// or connect for TCP, and judge the calls by their results and by the requests the controller
// logged. Injected faults and a stopped simulator show what a port keeps after a failure.
constexpr uint8_t kOpStatus = 0x02;
constexpr uint8_t kOpSysinfo = 0x99;

class Frame : public apitest::ApiFixture {};

TEST_F(Frame, UsbSecondGenerationKeepsItsVersionTexts) {
  vantorsim::Gen2Options options;
  options.firmware_revision = 12;
  start_gen2(options);
  ASSERT_EQ(init(0), 0);
  EXPECT_EQ(opcodes(), std::vector<uint8_t>{kOpSysinfo});

  clear_log();
  char firmware[21] = {}, hardware[21] = {}, serial[21] = {};
  EXPECT_EQ(api_get_vantor_version(0, firmware, hardware, serial), 0);
  EXPECT_STREQ(firmware, "6300-000917-004.012");
  EXPECT_STREQ(hardware, "58E-PCB-REV-D");
  EXPECT_STREQ(serial, "E5800123");
  EXPECT_EQ(request_count(), 0u);  // answered from what was read at opening

  EXPECT_EQ(api_connected_device(0), 2);
  // The generation is not answered from memory alone: the call sends a status request to the
  // controller.
  EXPECT_EQ(opcodes(), std::vector<uint8_t>{kOpStatus});
}

TEST_F(Frame, VersionTextsSkipNullBuffers) {
  start_gen2();
  ASSERT_EQ(init(0), 0);
  char firmware[21], hardware[21] = {}, serial[21];
  // The fill shows that a buffer not handed over stays untouched.
  std::memset(firmware, '#', sizeof firmware);
  std::memset(serial, '#', sizeof serial);
  EXPECT_EQ(api_get_vantor_version(0, nullptr, hardware, nullptr), 0);
  EXPECT_STREQ(hardware, "58E-PCB-REV-D");
  EXPECT_EQ(firmware[0], '#');
  EXPECT_EQ(serial[0], '#');
}

TEST_F(Frame, UsbFallsBackToFirstGeneration) {
  start_gen1();
  ASSERT_EQ(init(0), 0);
  EXPECT_EQ(api_connected_device(0), 1);
  char firmware[21] = {}, hardware[21] = {}, serial[21] = {};
  EXPECT_EQ(api_get_vantor_version(0, firmware, hardware, serial), 0);
  EXPECT_STREQ(firmware, "58-FW 2.07");
  EXPECT_STREQ(hardware, "58-PCB-REV-B");
  EXPECT_STREQ(serial, "K5800042");

  clear_log();
  uint16_t code = 0;
  uint8_t count = 0;
  // This call exists for the second generation only, so the port refuses it by its remembered
  // generation, without asking the controller.
  EXPECT_EQ(api_get_errors(0, &code, &count), API_NOT_ON_FIRST_GENERATION);
  EXPECT_EQ(request_count(), 0u);
}

TEST_F(Frame, UsbWithNoControllerReturnsTheFirstGenerationsFailure) {
  start_gen1();
  ASSERT_EQ(init(0), 0);
  stop_simulator();
  EXPECT_EQ(init(0), KDX8_DEVICE_NOT_FOUND_ERR);
  // The port keeps its generation: refused at once as first generation.
  uint16_t code = 0;
  uint8_t count = 0;
  EXPECT_EQ(api_get_errors(0, &code, &count), API_NOT_ON_FIRST_GENERATION);
}

TEST_F(Frame, PortBeyondTheTableIsRefusedBySecondGeneration) {
  start_gen1();
  // A first-generation controller is running, yet a bad port number ends the attempt with the
  // second generation's own error instead of falling back.
  EXPECT_EQ(init(60), TKUSB_INVALID_PORT_ERR);
  EXPECT_EQ(api_connected_device(60), 0);
}

TEST_F(Frame, TcpSecondGeneration) {
  vantorsim::Gen2Options options;
  options.firmware_revision = 9;
  start_gen2(options);
  ASSERT_EQ(connect(3), 0);
  EXPECT_EQ(api_connected_device(3), 2);
  char firmware[21] = {};
  EXPECT_EQ(api_get_vantor_version(3, firmware, nullptr, nullptr), 0);
  EXPECT_STREQ(firmware, "6300-000917-004.009");
}

TEST_F(Frame, TcpFallsBackToFirstGenerationOnItsFrameCheck) {
  start_gen1();
  ASSERT_EQ(connect(25), 0);
  EXPECT_EQ(api_connected_device(25), 1);
  EXPECT_EQ(api_get_status(25), 0);
}

TEST_F(Frame, TcpSysinfoFailureKeepsTheSecondGenerationConnected) {
  start_gen2();
  controller().set_fault(kOpSysinfo, {vantorsim::FaultKind::ErrorResponse, 65014, "", 1});
  // A failed sysinfo request is passed on but does not undo the connection or start a fallback, so
  // a nonzero result here still leaves an open port.
  EXPECT_EQ(connect(2), 65014);
  EXPECT_EQ(api_connected_device(2), 2);
}

TEST_F(Frame, StatusIsTheFailureOrTheControllersWord) {
  start_gen2();
  ASSERT_EQ(connect(0), 0);
  EXPECT_EQ(api_get_status(0), 0);
  gen2().set_status_word(0x1234);
  // The controller's status word and a failure of the call share one return value, so a nonzero
  // result can be either.
  EXPECT_EQ(api_get_status(0), 0x1234);
  controller().set_fault(kOpStatus, {vantorsim::FaultKind::ErrorResponse, 65014, "", 1});
  EXPECT_EQ(api_get_status(0), 65014);
  // The fault is spent on one status request, so the one sent here is answered again and the port
  // still counts as connected.
  EXPECT_EQ(api_connected_device(0), 2);
}

TEST_F(Frame, ErrorQueueOfTheSecondGeneration) {
  start_gen2();
  ASSERT_EQ(connect(0), 0);
  gen2().push_error(TKLIGHT_NOT_PRESENT_ERR);
  uint16_t code = 0;
  uint8_t count = 0;
  EXPECT_EQ(api_get_errors(0, &code, &count), 0);
  EXPECT_EQ(code, TKLIGHT_NOT_PRESENT_ERR);
  EXPECT_EQ(count, 1);
}

TEST_F(Frame, ShutdownForgetsTheVersionTexts) {
  start_gen2();
  ASSERT_EQ(connect(0), 0);
  EXPECT_EQ(api_shutdown(0), 0);
  char firmware[21];
  std::memset(firmware, '#', sizeof firmware);
  // The call still succeeds on a closed port and fills the 20 characters with zeros instead of
  // leaving the caller's buffer as it was.
  EXPECT_EQ(api_get_vantor_version(0, firmware, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(firmware, 20), std::string(20, '\0'));
}

TEST_F(Frame, ErrorTextsArePaddedWithSpaces) {
  char expected[400] = {};
  tkcmdset_get_error_text(API_INVALID_CHAN_ERR, expected, sizeof expected);
  const size_t length = std::strlen(expected);
  // Keeps 63 - length below from wrapping round, as size_t has no negative values.
  ASSERT_LT(length + 1, 64u);
  char buffer[80];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(api_get_error_text(API_INVALID_CHAN_ERR, buffer, 64), 0);
  EXPECT_EQ(std::string(buffer, length), expected);
  EXPECT_EQ(buffer[length], '\0');
  // The buffer holds the text, one NUL, then spaces up to the given size: a text of 20 characters
  // would be followed by 43 spaces, in bytes 21 to 63.
  EXPECT_EQ(std::string(buffer + length + 1, 63 - length), std::string(63 - length, ' '));
  EXPECT_EQ(buffer[64], '#');

  // A name longer than the buffer: cut, no terminator, nothing beyond.
  std::memset(buffer, '#', sizeof buffer);
  api_get_error_name(API_INVALID_CHAN_ERR, buffer, 5);
  EXPECT_EQ(std::string(buffer, 6), "API_I#");
}

TEST_F(Frame, ErrorNamesFollowPortZerosGeneration) {
  char name[64] = {};
  // Passing 63 of the 64 zeroed bytes keeps a terminator even when a name is cut. With no port
  // opened yet, the second generation's names apply.
  api_get_error_name(TKCMDSET_DEVICE_NOT_FOUND_ERR, name, 63);
  EXPECT_STREQ(name, "TKCMDSET_DEVICE_NOT_FOUND_ERR");

  start_gen1();
  ASSERT_EQ(init(0), 0);
  char expected[400] = {};
  kdx8_get_error_name(TKCMDSET_DEVICE_NOT_FOUND_ERR, expected, sizeof expected);
  std::memset(name, 0, sizeof name);
  // The same number now gets its name from the first generation's library, because port 0 has been
  // opened on that generation.
  api_get_error_name(TKCMDSET_DEVICE_NOT_FOUND_ERR, name, 63);
  EXPECT_STREQ(name, expected);
  // If both generations gave this number one name, the comparison above would prove nothing.
  EXPECT_STRNE(name, "TKCMDSET_DEVICE_NOT_FOUND_ERR");
}

TEST_F(Frame, VersionsAndInertCalls) {
  // No simulator is started here, so these calls must give their fixed results without an open
  // port.
  EXPECT_EQ(api_get_dll_version(), 514);
  EXPECT_EQ(api_get_dll_full_version(), 514);
  EXPECT_EQ(api_get_mac(1, 2), 0);
  EXPECT_EQ(api_set_mac(1, 2), 0);
  EXPECT_EQ(api_get_manufacturing_mac(1, 2), 0);
}

}  // namespace
