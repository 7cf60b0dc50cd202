// A simulated controller driven over its standard input, for the Python
// package's tests: they arm faults and read the request log the way the C++
// tests do in-process.  It prints the ready line, then answers one line per
// command:
//   fault OPCODE KIND VALUE [COUNT]  -> ok     (KIND as in FaultKind, e.g. NoAnswer)
//   clear                            -> ok     (faults and log)
//   count                            -> count N (requests logged so far)
//   quit / end of input              -> the simulator stops
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "vantorsim/gen1_model.h"
#include "vantorsim/gen2_model.h"
#include "vantorsim/simulator.h"

namespace {

using vantorsim::FaultKind;

// Turns command-line flags into a simulator and then serves a line protocol on standard input and
// output. main parses the flags, builds the model for the chosen generation and hands it to the
// simulator, which must be up before the ready line is printed. After that each input line goes
// through run_command, which acts on the simulator's controller and returns exactly one reply
// line. This table gives the fault names that command accepts; a kind not listed is answered as a
// bad fault.
const std::map<std::string, FaultKind>& fault_kinds() {
  // Built on the first call and kept until exit, so the returned reference and iterators into the
  // map stay valid.
  static const std::map<std::string, FaultKind> kinds = {
      {"NoAnswer", FaultKind::NoAnswer},           {"LateAnswer", FaultKind::LateAnswer},
      {"Truncate", FaultKind::Truncate},           {"BadCheck", FaultKind::BadCheck},
      {"ErrorResponse", FaultKind::ErrorResponse}, {"CloseConnection", FaultKind::CloseConnection},
      {"ReadFails", FaultKind::ReadFails},         {"WriteFails", FaultKind::WriteFails},
  };
  return kinds;
}

struct Arguments {
  std::string address = "127.0.0.1";
  int port = 0;
  int generation = 2;
  // Negative means not given: make_model then keeps the default of the model's options. An empty
  // serial works the same way.
  int firmware_revision = -1;
  // Also the switch for USB: main turns that face on only when a directory is given.
  std::string usb_directory;
  std::string usb_name = "device0";
  std::string serial;
};

bool parse(int argc, char** argv, Arguments* a) {
  // Takes flag and value in pairs and stops before a flag that has no value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--address") {
      a->address = value;
    } else if (flag == "--port") {
      a->port = std::stoi(value);
    } else if (flag == "--generation") {
      a->generation = std::stoi(value);
    } else if (flag == "--firmware-revision") {
      a->firmware_revision = std::stoi(value);
    } else if (flag == "--usb") {
      a->usb_directory = value;
    } else if (flag == "--usb-name") {
      a->usb_name = value;
    } else if (flag == "--serial") {
      a->serial = value;
    } else {
      return false;
    }
  }
  // The program name plus whole pairs is an odd count. With argc 4 the loop reads one pair, and
  // the flag left over makes the command line bad.
  return argc % 2 == 1;
}

std::unique_ptr<vantorsim::Model> make_model(const Arguments& a) {
  if (a.generation == 1) {
    vantorsim::Gen1Options options;
    if (!a.serial.empty()) options.serial = a.serial;
    return vantorsim::make_gen1_model(options);
  }
  vantorsim::Gen2Options options;
  if (!a.serial.empty()) options.serial = a.serial;
  // Only the second generation has this option; the first ignores the flag.
  if (a.firmware_revision >= 0) options.firmware_revision = a.firmware_revision;
  return vantorsim::make_gen2_model(options);
}

std::string run_command(vantorsim::Controller& controller, const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  if (verb == "count") return "count " + std::to_string(controller.request_count());
  if (verb == "clear") {
    controller.clear_faults();
    controller.clear_log();
    return "ok";
  }
  if (verb == "fault") {
    // Stays negative when the line ends after the verb, which the range check below refuses. A
    // word that is no number stops the stream, leaving kind empty and so not found.
    int opcode = -1;
    std::string kind;
    int value = 0;
    int count = -1;
    words >> opcode >> kind >> value;
    // COUNT is optional. A word that is no number would store 0, so a failed read puts -1 back.
    if (!(words >> count)) count = -1;
    const auto found = fault_kinds().find(kind);
    if (opcode < 0 || opcode > 255 || found == fault_kinds().end()) return "error bad fault";
    controller.set_fault(static_cast<uint8_t>(opcode),
                         vantorsim::Fault{found->second, value, "Timeout", count});
    return "ok";
  }
  return "error unknown command";
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!parse(argc, argv, &arguments)) {
    std::fprintf(stderr, "scripted_sim: bad command line\n");
    return 2;
  }
  vantorsim::SimulatorOptions options;
  options.tcp_address = arguments.address;
  options.tcp_port = static_cast<uint16_t>(arguments.port);
  options.usb = !arguments.usb_directory.empty();
  options.usb_directory = arguments.usb_directory;
  options.usb_name = arguments.usb_name;
  try {
    vantorsim::Simulator simulator(make_model(arguments), options);
    // Prints the port the simulator reports, not the one asked for. std::endl flushes, which a
    // test waiting on a pipe for this line depends on.
    std::cout << "vantorsim: ready tcp=" << arguments.address << ":" << simulator.tcp_port()
              << std::endl;
    std::string line;
    // End of input counts as quit, so the simulator also stops when the driving process goes away.
    while (std::getline(std::cin, line) && line != "quit") {
      std::cout << run_command(simulator.controller(), line) << std::endl;
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "scripted_sim: %s\n", failure.what());
    return 1;
  }
  return 0;
}
