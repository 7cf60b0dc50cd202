// A simulated first-generation controller on loopback TCP and as a
// simulated USB device, with the user settings pointing the libraries at
// it.  The settings folder and the USB folder are private temporary
// folders.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "vantorsim/gen1_model.h"
#include "vantorsim/simulator.h"
#include "vantorsim/test_environment.h"

namespace gen1test {

constexpr const char* kProduct = "Orv Vantor 58 Controller";

using vantorsim::testing::elapsed_ms;
using vantorsim::testing::TempDir;

// One settings folder and one USB folder for the whole test process, named
// in the environment before the first library call reads it.
inline const std::string& config_home() {
  static TempDir config;
  static TempDir usb;
  static bool named = [] {
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    setenv("VANTORSIM_HID_DIR", usb.path().c_str(), 1);
    return true;
  }();
  (void)named;
  return config.path();
}

class Gen1Simulator {
 public:
  // tcp_port 0: a free one.
  explicit Gen1Simulator(const vantorsim::Gen1Options& model_options = vantorsim::Gen1Options(),
                         const std::string& usb_name = "device0", uint16_t tcp_port = 0)
      : Gen1Simulator(vantorsim::make_gen1_model(model_options), usb_name, tcp_port) {}

  // Any model, served on loopback TCP and as a USB device.
  Gen1Simulator(std::unique_ptr<vantorsim::Model> model, const std::string& usb_name,
                uint16_t tcp_port = 0) {
    const std::string& config = config_home();
    vantorsim::SimulatorOptions options;
    options.tcp_port = tcp_port;
    options.usb = true;
    options.usb_name = usb_name;
    simulator_ = std::make_unique<vantorsim::Simulator>(std::move(model), options);
    vantorsim::testing::point_tcp_port_setting(config, simulator_->tcp_port());
  }

  vantorsim::Simulator& sim() { return *simulator_; }
  vantorsim::Controller& controller() { return simulator_->controller(); }
  vantorsim::Gen1Model& model() { return simulator_->model<vantorsim::Gen1Model>(); }

 private:
  std::unique_ptr<vantorsim::Simulator> simulator_;
};

}  // namespace gen1test
