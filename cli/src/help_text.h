// The words of --help and of the manual page, kept in one place so that the
// two never tell different stories.
#pragma once

#include <string>
#include <vector>

namespace vantorctl::help {

struct Option {
  const char* flag;  // "--output 1|2"
  const char* text;
};

struct Command {
  const char* name;
  const char* synopsis;     // arguments after the command's name
  const char* summary;      // one line for the list of commands
  const char* description;  // paragraphs separated by blank lines
  std::vector<Option> options;
};

struct ExitStatus {
  int code;
  const char* meaning;
};

const char* tool_summary();
// The options and arguments after the tool's name.
const char* tool_synopsis();
const char* tool_description();
const std::vector<Option>& global_options();
const std::vector<Command>& commands();
const std::vector<ExitStatus>& exit_statuses();
const std::vector<Option>& environment();

// nullptr when there is no such command.
const Command* find_command(const std::string& name);

// What --help prints: for the tool, or for one command.
std::string tool_usage();
std::string command_usage(const Command& command);

}  // namespace vantorctl::help
