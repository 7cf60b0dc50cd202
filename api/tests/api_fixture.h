// The ground of the integration tests: simulated controllers of either
// generation in this process, on loopback TCP and as simulated USB devices,
// with the libraries' settings and lock folders in fresh temporary folders.
//
//   class MyTest : public apitest::ApiFixture {};
//   TEST_F(MyTest, Something) {
//     start_gen2();
//     ASSERT_EQ(0, connect(0));     // api_connect on port 0
//     gen2().set_status_word(5);
//     ... opcodes() ...
//   }
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <tkcmdset.h>

#include "vantorlib.h"
#include "vantorsim/gen1_model.h"
#include "vantorsim/gen2_model.h"
#include "vantorsim/simulator.h"
#include "vantorsim/test_environment.h"

namespace apitest {

constexpr const char* kProduct = "Orv Vantor 58 Controller";

using vantorsim::testing::elapsed_ms;
using vantorsim::testing::process_runtime_dir;
using vantorsim::testing::TempDir;

class ApiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    process_runtime_dir();
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    setenv("VANTORSIM_HID_DIR", hid_dir_.path().c_str(), 1);
  }

  void TearDown() override {
    api_set_pump_hook(nullptr, nullptr);
    for (uint8_t port : opened_) api_shutdown(port);
    sim_.reset();
  }

  vantorsim::Simulator& start_gen2(const vantorsim::Gen2Options& options = {}) {
    return start_simulator(vantorsim::make_gen2_model(options), sim_options());
  }

  vantorsim::Simulator& start_gen1(const vantorsim::Gen1Options& options = {}) {
    return start_simulator(vantorsim::make_gen1_model(options), sim_options());
  }

  // For a test that needs its own simulator options: start from
  // sim_options(), which puts the USB device where the libraries look.
  vantorsim::Simulator& start_simulator(std::unique_ptr<vantorsim::Model> model,
                                        const vantorsim::SimulatorOptions& options) {
    sim_ = std::make_unique<vantorsim::Simulator>(std::move(model), options);
    return *sim_;
  }

  void stop_simulator() { sim_.reset(); }

  // A controller opened on port 0 (the second generation over TCP, the
  // first over USB) with an empty request log.
  void open_gen2(int revision = 17) {
    vantorsim::Gen2Options options;
    options.firmware_revision = revision;
    start_gen2(options);
    ASSERT_EQ(connect(0), 0);
    clear_log();
  }
  void open_gen1(const vantorsim::Gen1Options& options = {}) {
    start_gen1(options);
    ASSERT_EQ(init(0), 0);
    clear_log();
  }

  // Both generations read the TCP port of the controller from this setting.
  void point_tcp_setting_at_simulator() {
    vantorsim::testing::point_tcp_port_setting(config_.path(), sim_->tcp_port());
  }

  uint16_t connect(uint8_t port) {
    point_tcp_setting_at_simulator();
    opened_.insert(port);
    return api_connect(port, kProduct, "127.0.0.1");
  }

  uint16_t init(uint8_t port) {
    opened_.insert(port);
    return api_init(port, kProduct, nullptr);
  }

  vantorsim::Controller& controller() { return sim_->controller(); }
  vantorsim::Gen2Model& gen2() { return sim_->model<vantorsim::Gen2Model>(); }
  vantorsim::Gen1Model& gen1() { return sim_->model<vantorsim::Gen1Model>(); }

  // The opcodes of the second-generation requests received since the log
  // was last cleared, in order.
  std::vector<uint8_t> opcodes() const {
    std::vector<uint8_t> list;
    for (const auto& request : sim_->controller().requests()) {
      if (!request.feature_report && request.bytes.size() > 1) list.push_back(request.bytes[1]);
    }
    return list;
  }
  size_t request_count() const { return sim_->controller().request_count(); }
  void clear_log() { sim_->controller().clear_log(); }

  vantorsim::SimulatorOptions sim_options() const {
    vantorsim::SimulatorOptions options;
    options.usb = true;
    options.usb_directory = hid_dir_.path();
    return options;
  }

 private:
  TempDir config_;
  TempDir hid_dir_;
  std::unique_ptr<vantorsim::Simulator> sim_;
  std::set<uint8_t> opened_;
};

}  // namespace apitest
