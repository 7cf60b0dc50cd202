// A simulated first-generation controller on loopback TCP and as a
// simulated USB device, with the user settings pointing the libraries at
// it.  The settings folder and the USB folder are private temporary
// folders.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "vantorsim/gen1_model.h"
#include "vantorsim/simulator.h"

namespace gen1test {

constexpr const char* kProduct = "Orv Vantor 58 Controller";

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/kadrelwire-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made != nullptr) path_ = made;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The "TCP Port" setting both libraries read: 4 bytes, least significant
// first, in the second-generation library's settings folder.
inline void write_tcp_port_setting(const std::string& config_home, uint16_t port) {
  std::string folder = config_home + "/linkwerk";
  mkdir(folder.c_str(), 0700);
  folder += "/vantor58-command-set-toolkit";
  mkdir(folder.c_str(), 0700);
  FILE* file = std::fopen((folder + "/TCP Port").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const unsigned char bytes[4] = {static_cast<unsigned char>(port),
                                  static_cast<unsigned char>(port >> 8), 0, 0};
  std::fwrite(bytes, 1, sizeof bytes, file);
  std::fclose(file);
}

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
  explicit Gen1Simulator(const vantorsim::Gen1Options& model_options = vantorsim::Gen1Options(),
                         const std::string& usb_name = "device0")
      : Gen1Simulator(vantorsim::make_gen1_model(model_options), usb_name) {}

  // Any model, served on loopback TCP and as a USB device.
  Gen1Simulator(std::unique_ptr<vantorsim::Model> model, const std::string& usb_name) {
    const std::string& config = config_home();
    vantorsim::SimulatorOptions options;
    options.usb = true;
    options.usb_name = usb_name;
    simulator_ = std::make_unique<vantorsim::Simulator>(std::move(model), options);
    write_tcp_port_setting(config, simulator_->tcp_port());
  }

  vantorsim::Simulator& sim() { return *simulator_; }
  vantorsim::Controller& controller() { return simulator_->controller(); }
  vantorsim::Gen1Model& model() { return simulator_->model<vantorsim::Gen1Model>(); }

 private:
  std::unique_ptr<vantorsim::Simulator> simulator_;
};

inline long elapsed_ms(std::chrono::steady_clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - since)
                               .count());
}

}  // namespace gen1test
