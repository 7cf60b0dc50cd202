#include "run.h"

#include <sysexits.h>

#include <iostream>
#include <map>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "deadline.h"
#include "help_text.h"
#include "status_message.h"
#include "vantorlib.h"

namespace vantorctl {

namespace {

using CommandFunction = int (*)(const Invocation&);

const std::map<std::string, CommandFunction>& command_functions() {
  static const std::map<std::string, CommandFunction> functions = {
      {"list", run_list},       {"info", run_info},       {"get", run_get},
      {"set", run_set},         {"program", run_program}, {"save", run_save},
      {"trigger", run_trigger}, {"errors", run_errors},   {"settings", run_settings},
      {"network", run_network},
  };
  return functions;
}

std::string version_text() {
  const uint16_t library = api_get_dll_version();
  return std::string("vantorctl ") + VANTORCTL_VERSION + " (vantorlib " +
         std::to_string(library >> 8) + "." + std::to_string(library & 0xFF) + ")\n";
}

}  // namespace

int run(int argc, const char* const* argv) {
  Invocation in;
  std::string error;
  if (!parse_command_line(argc, argv, &in, &error)) {
    report(error);
    std::cerr << "Try 'vantorctl"
              << (help::find_command(in.command) == nullptr ? "" : " " + in.command) << " --help'."
              << std::endl;
    return EX_USAGE;
  }
  if (in.version) {
    std::cout << version_text();
    return 0;
  }
  if (in.help) {
    const help::Command* command = help::find_command(in.command);
    std::cout << (command != nullptr ? help::command_usage(*command) : help::tool_usage());
    return 0;
  }
  if (in.timeout_ms) arm_deadline(*in.timeout_ms);
  return command_functions().at(in.command)(in);
}

}  // namespace vantorctl
