// A library linked against the real hidapi, loaded after simhid, reaches the
// simulated devices: its hid_* calls resolve to simhid's.
#include <gtest/gtest.h>

#include <memory>

#include "hid_caller.h"
#include "sim_test_model.h"
#include "vantorsim/simulator.h"

namespace {

TEST(SimInterposition, CallsInsideAnotherLibraryReachTheSimulatedDevice) {
  vantorsim::ScopedHidDirectory folder;
  vantorsim::SimulatorOptions options;
  options.usb = true;
  vantorsim::Simulator sim(std::make_unique<simtest::TestModel>(), options);

  // The real hidapi would find no such device on a build machine.
  EXPECT_EQ(sim_hid_caller_count(0x0483, 0x5A3C), 1);

  std::vector<uint8_t> report = simtest::usb_request(1, 0x05);
  unsigned char answer[vantorsim::kUsbReportSize] = {};
  EXPECT_EQ(
      sim_hid_caller_exchange(0x0483, 0x5A3C, report.data(), report.size(), answer, sizeof answer),
      static_cast<int>(sizeof answer));
  EXPECT_EQ(answer[1], 0x05);
  EXPECT_EQ(sim.controller().request_count(), 1u);
}

}  // namespace
