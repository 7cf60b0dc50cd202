// vantorsim's command line.
#pragma once

#include <cstdint>
#include <string>

namespace vantorsim::program {

struct Options {
  std::string address = "127.0.0.1";
  uint16_t port = 1234;
  int generation = 2;
  int firmware_revision = -1;  // -1: the model's own
  std::string usb_directory;   // empty: no USB device
  std::string usb_name = "device0";
  std::string serial;  // empty: the model's own
  std::string state_file;
  bool discovery = false;
  uint16_t discovery_port = 1235;
};

// False with a message in *error for a bad command line; *help when the
// user asked for the usage text.
bool parse_options(int argc, char** argv, Options* options, bool* help, std::string* error);
const char* usage();

}  // namespace vantorsim::program
