// One open controller for the length of a command.
#pragma once

#include <cstdint>
#include <string>

#include "command_line.h"
#include "vantorclient/controller_model.h"

namespace vantorctl {

class Controller {
 public:
  Controller() = default;
  ~Controller();
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // Opens the target and learns its generation; 0, or the exit status after
  // the failure has been reported (a missing controller only when
  // report_absence is set).
  int open(const Target& target, bool report_absence = true);

  uint8_t port() const { return port_; }
  // controller::kFirstGeneration or kSecondGeneration.
  int generation() const { return generation_; }
  bool first_generation() const { return generation_ == controller::kFirstGeneration; }
  // "USB port 0" or "127.0.0.1", for messages.
  const std::string& name() const { return name_; }

 private:
  uint8_t port_ = 0;
  int generation_ = 0;
  bool open_ = false;
  std::string name_;
};

}  // namespace vantorctl
