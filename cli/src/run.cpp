/*
 * Turns a command line into one exit status. dispatch parses the words, answers version and help
 * itself, passes a call for several hosts on, and otherwise runs the command's function from a
 * table. What is printed on the way waits in the buffer behind out(). hand_on_output writes it
 * once dispatch has returned, and can still turn a success into a failure.
 */
#include "run.h"

#include <sysexits.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "deadline.h"
#include "fan_out.h"
#include "help_text.h"
#include "output.h"
#include "status_message.h"
#include "vantorlib.h"

namespace vantorctl {

namespace {

using CommandFunction = int (*)(const Invocation&);

// dispatch looks names up with at(), which throws for a missing one, so every command the parser
// lets through needs an entry here.
const std::map<std::string, CommandFunction>& command_functions() {
  static const std::map<std::string, CommandFunction> functions = {
      {"list", run_list},       {"info", run_info},       {"get", run_get},
      {"set", run_set},         {"program", run_program}, {"save", run_save},
      {"trigger", run_trigger}, {"errors", run_errors},   {"settings", run_settings},
      {"network", run_network}, {"config", run_config},   {"watch", run_watch},
  };
  return functions;
}

std::string version_text() {
  // The high byte is the major number and the low byte the minor: 0x0205 prints as "2.5".
  const uint16_t library = api_get_dll_version();
  return std::string("vantorctl ") + VANTORCTL_VERSION + " (vantorlib " +
         std::to_string(library >> 8) + "." + std::to_string(library & 0xFF) + ")\n";
}

// With --json a failure is a document too, so that a script reading
// standard output learns what went wrong without parsing messages.
void print_json_failure(int exit_code) { print_json({{"error", failure_json(exit_code)}}); }

// Whatever the command printed goes out now; output that cannot be written
// is a failure of the command, whatever it did before.
int hand_on_output(int exit_code) {
  const std::string problem = flush_output();
  if (problem.empty()) return exit_code;
  report("cannot write to standard output: " + problem);
  // An earlier failure keeps its own status; only a success is replaced.
  return exit_code != 0 ? exit_code : EX_IOERR;
}

int dispatch(int argc, const char* const* argv) {
  Invocation in;
  std::string error;
  if (!parse_command_line(argc, argv, &in, &error)) {
    report(error);
    // Parsing has failed, so the raw words are searched instead of relying on in.json. The report
    // above must come first, because the JSON document takes its message from the failure recorded
    // there.
    const bool json = std::any_of(argv + 1, argv + argc,
                                  [](const char* word) { return std::string(word) == "--json"; });
    if (json) print_json_failure(EX_USAGE);
    std::cerr << "Try 'vantorctl"
              << (help::find_command(in.command) == nullptr ? "" : " " + in.command) << " --help'."
              << std::endl;
    return EX_USAGE;
  }
  if (in.version) {
    out() << version_text();
    return 0;
  }
  if (in.help) {
    const help::Command* command = help::find_command(in.command);
    out() << (command != nullptr ? help::command_usage(*command) : help::tool_usage());
    return 0;
  }
  // Stands before the deadline is armed, so a call for several hosts arms none here.
  if (names_several(in)) return run_on_each_host(argc, argv, in);
  if (in.timeout_ms) arm_deadline(*in.timeout_ms, in.json);
  const int exit_code = command_functions().at(in.command)(in);
  // Output still waiting means that the command has printed something itself; a second document
  // after it would spoil standard output for a script that expects one.
  if (exit_code != 0 && in.json && !output_pending()) print_json_failure(exit_code);
  return exit_code;
}

}  // namespace

int run(int argc, const char* const* argv) { return hand_on_output(dispatch(argc, argv)); }

}  // namespace vantorctl
