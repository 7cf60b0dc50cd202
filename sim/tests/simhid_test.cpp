// simhid against in-process simulated USB devices: enumeration, strings,
// the report exchange, and each USB fault as hidapi's caller sees it.
#include <gtest/gtest.h>
#include <hidapi.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "sim_test_model.h"
#include "vantorsim/simulator.h"

namespace {

using vantorsim::Fault;
using vantorsim::FaultKind;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
constexpr size_t kReport = vantorsim::kUsbReportSize;

long elapsed_ms(Clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Builds a simulator with one USB device. The identity is filled in before the model is moved into
// the simulator, and the name becomes the device's file name, which also decides its place in an
// enumeration. Throws std::system_error when that name is already taken.
std::unique_ptr<vantorsim::Simulator> usb_simulator(const std::string& name,
                                                    const std::string& serial = "T0001",
                                                    uint16_t product = 0x5A3C) {
  auto model = std::make_unique<simtest::TestModel>();
  model->identity.serial = serial;
  model->identity.product_id = product;
  vantorsim::SimulatorOptions options;
  options.usb = true;
  options.usb_name = name;
  return std::make_unique<vantorsim::Simulator>(std::move(model), options);
}

// Gives each test one simulated device, device0, and an open handle to it.
class SimHid : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = usb_simulator("device0");
    dev = hid_open_path(sim->usb_path().c_str());
    ASSERT_NE(dev, nullptr);
  }
  void TearDown() override { hid_close(dev); }

  int write(uint8_t opcode, uint8_t report_id = 1) {
    Bytes report = simtest::usb_request(report_id, opcode);
    return hid_write(dev, report.data(), report.size());
  }
  // The buffer starts out as 0xCC so that bytes the read did not write cannot pass for zeros. The
  // returned report is cut to the length read, and is empty after a timeout (0) or a failure (-1).
  Bytes read(int milliseconds, int* result) {
    Bytes report(kReport, 0xCC);
    *result = hid_read_timeout(dev, report.data(), report.size(), milliseconds);
    report.resize(*result > 0 ? static_cast<size_t>(*result) : 0);
    return report;
  }

  // Must stay ahead of sim: members are destroyed in reverse order, so the simulator goes before
  // its folder does.
  vantorsim::ScopedHidDirectory folder;
  std::unique_ptr<vantorsim::Simulator> sim;
  hid_device* dev = nullptr;
};

TEST_F(SimHid, EnumeratesInNameOrderAndFiltersByIds) {
  // Both extra simulators have to live until the end of the test, as their devices are counted and
  // opened below.
  auto second = usb_simulator("device1", "T0002");
  auto first_generation = usb_simulator("device2", "K0003", 0x5A3B);

  // Three devices exist, but device2 has product id 0x5A3B, so two match.
  hid_device_info* list = hid_enumerate(0x0483, 0x5A3C);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->next, nullptr);
  EXPECT_EQ(list->next->next, nullptr);
  EXPECT_EQ(std::string(list->path), sim->usb_path());
  EXPECT_STREQ(list->serial_number, L"T0001");
  EXPECT_STREQ(list->next->serial_number, L"T0002");
  EXPECT_STREQ(list->product_string, L"Test Controller");
  EXPECT_EQ(list->vendor_id, 0x0483);
  hid_free_enumeration(list);

  int any = 0;
  // Zero ids match any vendor and product, so all three devices are listed.
  list = hid_enumerate(0, 0);
  for (hid_device_info* info = list; info != nullptr; info = info->next) ++any;
  hid_free_enumeration(list);
  EXPECT_EQ(any, 3);

  // With product id 0 the serial number alone picks the device, here the one with the other
  // product id.
  hid_device* by_serial = hid_open(0x0483, 0, L"K0003");
  ASSERT_NE(by_serial, nullptr);
  wchar_t text[32];
  EXPECT_EQ(hid_get_serial_number_string(by_serial, text, 32), 0);
  EXPECT_STREQ(text, L"K0003");
  hid_close(by_serial);
  EXPECT_EQ(hid_open(0x0483, 0x5A3C, L"nobody"), nullptr);
}

TEST_F(SimHid, ReportsTheDeviceStrings) {
  wchar_t text[64];
  EXPECT_EQ(hid_get_product_string(dev, text, 64), 0);
  EXPECT_STREQ(text, L"Test Controller");
  EXPECT_EQ(hid_get_manufacturer_string(dev, text, 64), 0);
  EXPECT_STREQ(text, L"Maker");
  // Index 3 is the serial number and index 5 the hardware string; index 4 has no string and fails
  // with -1.
  EXPECT_EQ(hid_get_indexed_string(dev, 3, text, 64), 0);
  EXPECT_STREQ(text, L"T0001");
  EXPECT_EQ(hid_get_indexed_string(dev, 5, text, 64), 0);
  EXPECT_STREQ(text, L"HW-1");
  EXPECT_EQ(hid_get_indexed_string(dev, 4, text, 64), -1);
  // Cut to the buffer and terminated, as hidapi does.
  EXPECT_EQ(hid_get_product_string(dev, text, 5), 0);
  // A buffer of 5 holds four characters and the terminator, so "Test Controller" becomes "Test".
  EXPECT_STREQ(text, L"Test");
}

TEST_F(SimHid, WritesAReportAndReadsTheAnswer) {
  EXPECT_EQ(write(0x05), static_cast<int>(kReport));
  int result = 0;
  Bytes answer = read(1000, &result);
  ASSERT_EQ(result, static_cast<int>(kReport));
  // The model reverses the default payload 0x10, 0x20 and appends its running count, which is 1
  // for the first request.
  EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 5), (Bytes{1, 0x05, 0x20, 0x10, 1}));

  auto log = sim->controller().requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].transport, vantorsim::Transport::Usb);
  EXPECT_EQ(log[0].bytes, simtest::usb_request(1, 0x05));
}

TEST_F(SimHid, ReadTimesOutWhenNothingComes) {
  sim->controller().set_fault(0x05, Fault{FaultKind::NoAnswer});
  ASSERT_EQ(write(0x05), static_cast<int>(kReport));
  // hid_read_timeout returns 0 for a timeout, so starting at -2 shows that the value really came
  // from the call.
  int result = -2;
  auto start = Clock::now();
  read(300, &result);
  EXPECT_EQ(result, 0);
  // The lower bound sits 20 ms under the requested 300, leaving room for timer rounding; the upper
  // one allows for a busy machine.
  EXPECT_GE(elapsed_ms(start), 280);
  EXPECT_LT(elapsed_ms(start), 1500);
}

// A late answer stays queued on the handle and is what the next read gets,
// unless the caller drains the queue before sending.
TEST_F(SimHid, LateAnswerWaitsForTheNextRead) {
  sim->controller().set_fault(0x05, Fault{FaultKind::LateAnswer, 200, "", 1});
  ASSERT_EQ(write(0x05), static_cast<int>(kReport));
  int result = -2;
  // 50 ms is shorter than the 200 ms delay, so this read gives up. The sleep that follows lets the
  // answer reach the queue before 0x06 is sent.
  read(50, &result);
  EXPECT_EQ(result, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  ASSERT_EQ(write(0x06), static_cast<int>(kReport));
  // Reads return reports in order of arrival and do not match them to requests, so the answer to
  // 0x05 comes out first.
  Bytes stale = read(1000, &result);
  ASSERT_EQ(result, static_cast<int>(kReport));
  EXPECT_EQ(stale[1], 0x05);
  Bytes fresh = read(1000, &result);
  ASSERT_EQ(result, static_cast<int>(kReport));
  EXPECT_EQ(fresh[1], 0x06);

  // The mend: a zero-time read empties the queue before the next request.
  sim->controller().set_fault(0x07, Fault{FaultKind::LateAnswer, 100, "", 1});
  ASSERT_EQ(write(0x07), static_cast<int>(kReport));
  read(20, &result);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // At least 220 ms have passed since a request delayed by 100, so even a read that does not wait
  // finds the answer.
  Bytes drained = read(0, &result);
  EXPECT_EQ(result, static_cast<int>(kReport));
  EXPECT_EQ(drained[1], 0x07);
  // A second read returning 0 shows that the queue is now empty.
  read(0, &result);
  EXPECT_EQ(result, 0);
}

TEST_F(SimHid, UsbFaultsAsTheCallerSeesThem) {
  struct Case {
    const char* name;
    Fault fault;
    int write_result;
    int read_result;
    const wchar_t* error;  // hid_error after the failing call
    Bytes head;            // first answer bytes
  };
  const int report = static_cast<int>(kReport);
  // The number in a fault depends on its kind: 2 comes back as the report id, 4 is the length of
  // the cut answer, 0xFDF6 appears as the bytes 0xFD and 0xF6 after '*', and 0x33 replaces the
  // opcode.
  const Case cases[] = {
      {"write times out", {FaultKind::WriteFails, 0, "Timeout"}, -1, 0, L"Timeout", {}},
      {"write fails", {FaultKind::WriteFails, 0, "Broken pipe"}, -1, 0, L"Broken pipe", {}},
      {"read times out", {FaultKind::ReadFails, 0, "Timeout"}, report, -1, L"Timeout", {}},
      {"read fails", {FaultKind::ReadFails, 0, "I/O error"}, report, -1, L"I/O error", {}},
      {"wrong report id", {FaultKind::WrongReportId, 2}, report, report, nullptr, {2, 0x05}},
      {"truncated", {FaultKind::Truncate, 4}, report, 4, nullptr, {1, 0x05, 0x20, 0x10}},
      {"error response",
       {FaultKind::ErrorResponse, 0xFDF6},
       report,
       report,
       nullptr,
       {1, '*', 0xFD, 0xF6}},
      {"other opcode", {FaultKind::OtherOpcode, 0x33}, report, report, nullptr, {1, 0x33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is emptied for each row, so that the count of 1 below refers to this row's write.
    sim->controller().clear_log();
    sim->controller().set_fault(0x05, c.fault);
    EXPECT_EQ(write(0x05), c.write_result);
    if (c.write_result < 0) {
      EXPECT_STREQ(hid_error(dev), c.error);
      EXPECT_EQ(sim->controller().request_count(), 1u);  // logged, but never handled
    }
    int result = -2;
    // No answer follows a failed write, so a short wait is enough to see the timeout.
    Bytes answer = read(c.write_result < 0 ? 100 : 1000, &result);
    EXPECT_EQ(result, c.read_result);
    if (c.read_result < 0) {
      EXPECT_STREQ(hid_error(dev), c.error);
    }
    if (!c.head.empty()) {
      ASSERT_GE(answer.size(), c.head.size());
      EXPECT_EQ(Bytes(answer.begin(), answer.begin() + static_cast<long>(c.head.size())), c.head);
    }
    sim->controller().clear_faults();
  }
  // Eight rows were sent and the two failed writes never reached the model, which leaves 6.
  // Requests whose read fails are still handled.
  EXPECT_EQ(sim->with_model(
                [](vantorsim::Model& m) { return static_cast<simtest::TestModel&>(m).handled; }),
            6);
}

TEST_F(SimHid, ClosedDeviceFailsTheRead) {
  sim->controller().set_fault(0x05, Fault{FaultKind::CloseConnection});
  ASSERT_EQ(write(0x05), static_cast<int>(kReport));
  int result = 0;
  read(1000, &result);
  // A closed device gives -1, unlike the 0 of a timeout, and later writes fail as well.
  EXPECT_EQ(result, -1);
  EXPECT_EQ(write(0x05), -1);
}

TEST_F(SimHid, FeatureReportIsLoggedAndCounted) {
  const unsigned char feature[3] = {3, 0x01, 0x00};
  // The result counts the leading report id, so all three bytes are included.
  EXPECT_EQ(hid_send_feature_report(dev, feature, sizeof feature), 3);
  auto log = sim->controller().requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].feature_report);
  EXPECT_EQ(log[0].bytes, (Bytes{3, 0x01, 0x00}));
}

TEST(SimHidWithoutDevices, ADeviceNeverTakesTheNameOfAnotherFile) {
  vantorsim::ScopedHidDirectory folder;
  std::string taken = folder.path() + "/device0";
  FILE* file = std::fopen(taken.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  // The constructor has to throw and leave the existing file in place, neither replacing it nor
  // removing it while cleaning up.
  EXPECT_THROW(usb_simulator("device0"), std::system_error);
  EXPECT_EQ(::access(taken.c_str(), F_OK), 0);
}

TEST(SimHidWithoutDevices, EnumeratesNothingAndOpensNothing) {
  vantorsim::ScopedHidDirectory empty;
  EXPECT_EQ(hid_enumerate(0, 0), nullptr);
  EXPECT_EQ(hid_open_path((empty.path() + "/missing").c_str()), nullptr);
  // Without a handle, hid_error reports on calls such as the failed open above, and must still
  // return a string.
  EXPECT_NE(hid_error(nullptr), nullptr);
  EXPECT_EQ(hid_init(), 0);
  // Compares the version of the library in use with that of the header this test was compiled
  // against.
  EXPECT_STREQ(hid_version_str(), HID_API_VERSION_STR);
}

}  // namespace
