// A simulated controller served in-process, for tests: a model behind a TCP
// server on loopback, optionally a simulated USB device (reached through
// simhid) and a discovery responder.  Everything listens when the
// constructor returns and stops in the destructor.
//
//   vantorsim::SimulatorOptions options;
//   options.usb = true;                       // socket file in $VANTORSIM_HID_DIR
//   vantorsim::Simulator sim(vantorsim::make_gen2_model(), options);
//   sim.controller().set_fault(0x02, {vantorsim::FaultKind::NoAnswer});
//   ... connect a library to 127.0.0.1:sim.tcp_port() ...
//   EXPECT_EQ(sim.controller().requests().size(), 1u);
//   sim.model<vantorsim::Gen2Model>().set_status_word(0x1234);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vantorsim/controller.h"
#include "vantorsim/model.h"

namespace vantorsim {

struct SimulatorOptions {
  std::string tcp_address = "127.0.0.1";
  uint16_t tcp_port = 0;  // 0: a free port, see Simulator::tcp_port()

  // The simulated USB device is a socket file usb_directory/usb_name.
  // simhid lists the files of $VANTORSIM_HID_DIR in name order, so names set
  // the enumeration order of several devices.
  bool usb = false;
  std::string usb_directory;  // empty: $VANTORSIM_HID_DIR
  std::string usb_name;       // empty: a name unique to this simulator

  // Discovery answers arriving on the interface of discovery_address (empty:
  // tcp_address; "0.0.0.0": any) with discovery_reply(), or when that is
  // unset with the model's discovery_reply().  An empty text stays silent.
  bool discovery = false;
  std::string discovery_address;
  uint16_t discovery_port = 1235;  // 0: a free port
  std::function<std::string()> discovery_reply;
};

class Simulator {
 public:
  // Throws std::system_error / std::invalid_argument when a face cannot
  // start (address in use, no USB directory, ...).
  explicit Simulator(std::unique_ptr<Model> model, SimulatorOptions options = SimulatorOptions());
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  uint16_t tcp_port() const;
  const std::string& tcp_address() const { return options_.tcp_address; }
  // The socket file of the USB device; empty without one.
  std::string usb_path() const;
  uint16_t discovery_port() const;

  Controller& controller() { return controller_; }

  // The model as its own type, for its test controls.  M must be the type
  // the simulator was built with (or a base of it).
  template <class M>
  M& model() {
    return dynamic_cast<M&>(controller_.model());
  }
  template <class Fn>
  decltype(auto) with_model(Fn&& fn) {
    return controller_.with_model(std::forward<Fn>(fn));
  }

 private:
  struct Faces;

  SimulatorOptions options_;
  Controller controller_;
  std::unique_ptr<Faces> faces_;
};

// Makes a private directory for simulated USB devices and points
// $VANTORSIM_HID_DIR at it for the object's life; removes it afterwards.
// The environment is process-wide: one at a time per process.
class ScopedHidDirectory {
 public:
  ScopedHidDirectory();
  ~ScopedHidDirectory();
  ScopedHidDirectory(const ScopedHidDirectory&) = delete;
  ScopedHidDirectory& operator=(const ScopedHidDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
  bool had_previous_ = false;
};

}  // namespace vantorsim
