// The command line: one command, its arguments and the options, in any order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorctl {

// Where the controller is: a USB port, or a TCP host.
struct Target {
  bool usb = true;
  uint8_t usb_port = 0;
  std::string host;
};

struct Invocation {
  std::string command;
  std::vector<std::string> arguments;  // FIELD=VALUE assignments or a file name
  Target target;
  // Every --host in order; more than one, or --hosts, runs the command on
  // each of them.
  std::vector<std::string> hosts;
  std::optional<std::string> hosts_file;  // --hosts, "-" for standard input
  int jobs = 32;
  bool dry_run = false;
  bool accept_adjusted = false;
  int interval_ms = 1000;
  std::optional<long> count;  // watch --count
  std::optional<int> timeout_ms;
  bool json = false;
  bool help = false;
  bool version = false;
  std::optional<uint8_t> output;
  bool use_default = false;  // --default
  bool save = false;
  bool clear = false;
  bool factory = false;
  bool no_usb = false;
  bool no_network = false;
  std::vector<std::string> interfaces;
};

// The commands that run on several controllers at once.
bool fans_out(const std::string& command);
// Whether this invocation names several controllers (several --host, or
// --hosts).
bool names_several(const Invocation& in);

// Fills invocation from argv; false with a message for the user on a
// command line that cannot be run (unknown command or option, an option the
// command does not take, a missing or malformed value).
bool parse_command_line(int argc, const char* const* argv, Invocation* invocation,
                        std::string* error);

}  // namespace vantorctl
