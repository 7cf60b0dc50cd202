// vantorsim: a simulated controller as a process of its own, for the demo,
// the desktop program and tests that need a second process.  It prints what
// it serves, then one ready line once every face listens:
//   vantorsim: ready tcp=127.0.0.1:1234 usb=/tmp/hid/device0
// and runs until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "options.h"
#include "vantorsim/gen1_model.h"
#include "vantorsim/gen2_model.h"
#include "vantorsim/simulator.h"

namespace {

using vantorsim::program::Options;

std::unique_ptr<vantorsim::Model> make_model(const Options& options, std::string* description) {
  if (options.generation == 1) {
    vantorsim::Gen1Options gen1;
    if (!options.serial.empty()) gen1.serial = options.serial;
    gen1.state_file = options.state_file;
    *description = "first-generation controller, serial " + gen1.serial;
    return vantorsim::make_gen1_model(gen1);
  }
  vantorsim::Gen2Options gen2;
  if (!options.serial.empty()) gen2.serial = options.serial;
  if (options.firmware_revision >= 0) gen2.firmware_revision = options.firmware_revision;
  gen2.state_file = options.state_file;
  *description = "second-generation controller, serial " + gen2.serial + ", firmware revision " +
                 std::to_string(gen2.firmware_revision);
  return vantorsim::make_gen2_model(gen2);
}

vantorsim::SimulatorOptions simulator_options(const Options& options) {
  vantorsim::SimulatorOptions simulator;
  simulator.tcp_address = options.address;
  simulator.tcp_port = options.port;
  simulator.usb = !options.usb_directory.empty();
  simulator.usb_directory = options.usb_directory;
  simulator.usb_name = options.usb_name;
  simulator.discovery = options.discovery;
  simulator.discovery_address = options.address;
  simulator.discovery_port = options.discovery_port;
  return simulator;
}

std::string ready_line(const Options& options, const vantorsim::Simulator& simulator) {
  std::string line =
      "vantorsim: ready tcp=" + options.address + ":" + std::to_string(simulator.tcp_port());
  if (!options.usb_directory.empty()) line += " usb=" + simulator.usb_path();
  if (options.discovery) {
    line += " discovery=" + options.address + ":" + std::to_string(simulator.discovery_port());
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  std::string error;
  if (!vantorsim::program::parse_options(argc, argv, &options, &help, &error)) {
    std::fprintf(stderr, "vantorsim: %s\n%s", error.c_str(), vantorsim::program::usage());
    return 2;
  }
  if (help) {
    std::fputs(vantorsim::program::usage(), stdout);
    return 0;
  }

  // Blocked before the simulator's thread starts, so that it inherits the
  // mask and the signals reach sigwait below instead.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    std::string description;
    auto model = make_model(options, &description);
    vantorsim::Simulator simulator(std::move(model), simulator_options(options));
    std::printf("vantorsim: %s\n", description.c_str());
    std::printf("%s\n", ready_line(options, simulator).c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stop_signals, &received);
    std::printf("vantorsim: stopping on signal %d\n", received);
    std::fflush(stdout);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vantorsim: %s\n", failure.what());
    return 1;
  }
  return 0;
}
