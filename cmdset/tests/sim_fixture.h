// The common ground of the library's integration tests: a simulated
// second-generation controller in this process, on loopback TCP and as a
// simulated USB device, and the library's settings and lock folders moved
// into fresh temporary folders so that no test sees another's.
//
//   class MyTest : public cmdset_test::SimFixture {};
//   TEST_F(MyTest, Something) {
//     ASSERT_EQ(0, connect_tcp(0));            // port 0 over TCP
//     ASSERT_EQ(0, open_usb(1));               // port 1 over USB
//     gen2().set_status_word(5);
//     controller().set_fault(0x02, {vantorsim::FaultKind::NoAnswer});
//     ... requests() ...
//   }
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tkcmdset.h"
#include "vantorsim/gen2_model.h"
#include "vantorsim/simulator.h"
#include "vantorsim/test_environment.h"

namespace cmdset_test {

constexpr const char* kProduct = "Orv Vantor 58 Controller";
constexpr const char* kTcpKey = vantorsim::testing::kTcpSettingsKey;

using vantorsim::testing::elapsed_ms;
using vantorsim::testing::process_runtime_dir;
using vantorsim::testing::read_file;
using vantorsim::testing::setting_path;
using vantorsim::testing::TempDir;
using vantorsim::testing::u32_bytes;
using vantorsim::testing::write_file;

// Test names of a suite instantiated over rows that carry their own name.
template <typename Row>
std::string row_name(const ::testing::TestParamInfo<Row>& row) {
  return row.param.name;
}

class SimFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    process_runtime_dir();
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    setenv("VANTORSIM_HID_DIR", hid_dir_.path().c_str(), 1);
    sim_ = start_simulator("device0", vantorsim::Gen2Options());
  }

  void TearDown() override {
    for (uint8_t port = 0; port < 50; ++port) tkcmdset_shutdown(port);
    extra_.clear();
    sim_.reset();
  }

  // A further controller, e.g. a second USB device; devices enumerate in
  // the order of their names.
  std::unique_ptr<vantorsim::Simulator> start_simulator(const std::string& usb_name,
                                                        const vantorsim::Gen2Options& options,
                                                        uint16_t tcp_port = 0) {
    vantorsim::SimulatorOptions sim_options;
    sim_options.tcp_port = tcp_port;
    sim_options.usb = true;
    sim_options.usb_directory = hid_dir_.path();
    sim_options.usb_name = usb_name;
    return std::make_unique<vantorsim::Simulator>(vantorsim::make_gen2_model(options), sim_options);
  }

  vantorsim::Simulator& add_usb_device(const std::string& usb_name,
                                       const vantorsim::Gen2Options& options) {
    extra_.push_back(start_simulator(usb_name, options));
    return *extra_.back();
  }

  std::string setting(const std::string& value) const {
    return setting_path(config_.path(), kTcpKey, value);
  }
  void set_setting_u32(const std::string& value, uint32_t number) {
    write_file(setting(value), u32_bytes(number));
  }
  std::optional<uint32_t> setting_u32(const std::string& value) const {
    auto bytes = read_file(setting(value));
    if (!bytes || bytes->size() != 4) return std::nullopt;
    return uint32_t{(*bytes)[0]} | uint32_t{(*bytes)[1]} << 8 | uint32_t{(*bytes)[2]} << 16 |
           uint32_t{(*bytes)[3]} << 24;
  }
  uint32_t fail_count() const { return setting_u32("CommandFailCount").value_or(0); }

  uint16_t connect_tcp(uint8_t port) {
    set_setting_u32("TCP Port", sim_->tcp_port());
    return tkcmdset_connect(port, kProduct, "127.0.0.1");
  }
  uint16_t open_usb(uint8_t port) { return tkcmdset_init_ex(port, kProduct, nullptr); }
  uint16_t open_on(vantorsim::Transport transport, uint8_t port = 0) {
    return transport == vantorsim::Transport::Tcp ? connect_tcp(port) : open_usb(port);
  }

  // The controller goes away (its listener, device and connections with
  // it) and comes back on the same TCP port and USB file.
  void stop_simulator() { sim_.reset(); }
  void restart_simulator(uint16_t tcp_port) {
    sim_ = start_simulator("device0", vantorsim::Gen2Options(), tcp_port);
  }

  vantorsim::Simulator& sim() { return *sim_; }
  vantorsim::Controller& controller() { return sim_->controller(); }
  vantorsim::Gen2Model& gen2() { return sim_->model<vantorsim::Gen2Model>(); }
  std::vector<vantorsim::LoggedRequest> requests() const { return sim_->controller().requests(); }
  const std::string& config_home() const { return config_.path(); }

 private:
  TempDir config_;
  TempDir hid_dir_;
  std::unique_ptr<vantorsim::Simulator> sim_;
  std::vector<std::unique_ptr<vantorsim::Simulator>> extra_;
};

}  // namespace cmdset_test
