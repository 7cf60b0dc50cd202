#include "help_text.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace vantorctl::help {

const char* tool_summary() { return "program two-output LED strobe controllers from scripts"; }

const char* tool_synopsis() {
  return "[--usb N | --host ADDRESS] [--timeout MS] [--json] COMMAND [ARGUMENTS]";
}

const char* tool_description() {
  return "vantorctl reads and changes the settings of a strobe controller of either "
         "generation, over USB or over TCP, one command per call. It talks to the "
         "controller through vantorlib, as the desktop program vantordesk does, and "
         "reads and writes the same profile files.\n"
         "\n"
         "Text for people goes to standard output; with --json a command prints one "
         "JSON document instead, whose field names are those that set, settings and "
         "network accept. Messages go to standard error and name the controller's "
         "status by its catalogue name and text.";
}

const std::vector<Option>& global_options() {
  static const std::vector<Option> options = {
      {"--usb N",
       "The controller on USB port N, 0 to 49: the N+1-th controller of its "
       "generation. This is the default, with port 0."},
      {"--host ADDRESS",
       "The controller at this IPv4 address or host name, over TCP. The "
       "TCP port is the \"TCP Port\" setting that vantordesk uses "
       "(1234 unless changed)."},
      {"--timeout MS",
       "Give up after MS milliseconds in all (exit status 75). Without it "
       "each answer is waited for 4 to 6 seconds."},
      {"--json", "Print one JSON document on standard output (see docs/vantorctl.md)."},
      {"--help", "Describe the tool, or the command it follows, and exit."},
      {"--version", "Print the versions of vantorctl and vantorlib and exit."},
  };
  return options;
}

const std::vector<Command>& commands() {
  static const std::vector<Command> list = {
      {"list",
       "[--no-usb] [--no-network] [--interface NAME]...",
       "USB controllers and controllers found on the network",
       "Lists the USB controllers of both generations (port, generation, serial number) "
       "and searches the private IPv4 networks of this computer for second-generation "
       "controllers, which answer with their address. The search takes about one second "
       "per network interface.",
       {{"--no-usb", "Do not look for USB controllers."},
        {"--no-network", "Do not search the network."},
        {"--interface NAME", "Search only this network interface; may be repeated."}}},
      {"info",
       "",
       "model, versions, serial number, light heads and status",
       "Shows the controller's model, firmware and hardware versions, serial number, the "
       "light head of each output and the controller's status word (0 when healthy).",
       {}},
      {"get",
       "[--output 1|2] [--default]",
       "an output's settings and limits",
       "Shows the settings of one output, or of both: mode (pulsed, train, continuous, "
       "test), input (the trigger source: none, 1, 2), trigger (the edge: rising, "
       "falling), current in A, pulseWidth, pulseDelay and offTime in µs, and repeat. "
       "Then its limits, which the controller computes from its light head: maxCurrent "
       "for the pulse width, maxWidth for the current and maxRate, the highest pulse "
       "rate in Hz, for both.",
       {{"--output 1|2", "Only this output."},
        {"--default", "The stored default taken at power-up instead of the active settings."}}},
      {"set",
       "--output 1|2 [--save] FIELD=VALUE...",
       "change an output's settings",
       "Changes the named fields of one output and keeps the others: mode=pulsed|train|"
       "continuous|test (or 0 to 3), input=none|1|2, trigger=rising|falling (or 1, 0), "
       "current=A (0 to 50), pulseWidth=µs (0 to 100000), pulseDelay=µs (0 to 1000), "
       "offTime=µs (0 to 100000), repeat=N (0 to 1000).\n"
       "\n"
       "Before anything is written the new settings are checked against the ranges above and "
       "against the light head's limits: the current against the largest current for the "
       "pulse width, or, when only the width changes, the width against the largest width "
       "for the current. A value beyond its limit is refused with a message that names the "
       "field, the value and the limit, and nothing is written (exit status 64).",
       {{"--output 1|2", "The output to change (required)."},
        {"--save",
         "Also store the settings as the output's default, as vantordesk's "
         "Program does."}}},
      {"program",
       "FILE.json",
       "program both outputs from a profile file",
       "Programs both outputs, active and default, from a settings profile of vantordesk "
       "(a .json file, or a legacy .str file), read by the desktop program's own reader. "
       "Both outputs are checked as set checks them before anything is written; a file that "
       "cannot be read as a profile, or values beyond their limits, give exit status 65.",
       {}},
      {"save",
       "[--default] FILE.json",
       "write both outputs into a profile file",
       "Writes the active settings of both outputs into a settings profile that vantordesk "
       "loads, with the desktop program's own writer. The file is replaced atomically.",
       {{"--default", "Write the stored defaults instead of the active settings."}}},
      {"trigger",
       "--output 1|2",
       "fire an output once",
       "Fires one output once by software.",
       {{"--output 1|2", "The output to fire (required)."}}},
      {"errors",
       "[--clear]",
       "the controller's error queue",
       "Lists the errors the controller has queued, oldest first, with their catalogue "
       "names and texts. Reading takes the entries out of the queue. The first generation "
       "keeps no error queue.",
       {{"--clear", "Empty the queue without listing it; says how many were taken."}}},
      {"settings",
       "[slew1=RATE] [slew2=RATE] [diff1=on|off] [diff2=on|off] [limit48v=on|off]",
       "the advanced device settings",
       "Without arguments, shows the slew rate of each output's drive (slow, medium-slow, "
       "medium-fast, fast, or 0 to 3), whether each trigger input is differential, and "
       "whether the outputs are limited to 48 V. With arguments, changes the named "
       "settings and keeps the others. Some controllers take the change only after a power "
       "cycle, and vantorctl then says so.",
       {}},
      {"network",
       "[--factory] [ip=ADDRESS] [mask=MASK] [gateway=ADDRESS]",
       "the controller's network settings",
       "Without arguments, shows the controller's IPv4 address, subnet mask, gateway and "
       "MAC address. With arguments, changes the named ones and keeps the others; the "
       "controller may answer at its new address at once. The MAC address cannot be set.",
       {{"--factory",
         "Set the MAC and IPv4 address back to the values stored at "
         "manufacture, with mask 255.255.255.0 and the address as gateway."}}},
  };
  return list;
}

const std::vector<ExitStatus>& exit_statuses() {
  static const std::vector<ExitStatus> list = {
      {0, "success"},
      {64, "the command line is wrong, or a value is beyond its limit"},
      {65, "the profile file is not a valid profile, or holds values beyond their limits"},
      {66, "the profile file cannot be read"},
      {69, "no controller found"},
      {73, "the profile file cannot be written"},
      {74, "input/output error: the controller refused or the connection failed"},
      {75, "time-out: the controller did not answer in time (try again)"},
      {77, "permission denied on the controller's hidraw device"},
  };
  return list;
}

const std::vector<Option>& environment() {
  static const std::vector<Option> list = {
      {"VANTOR_DISCOVERY_INTERFACES",
       "A comma-separated list of interface names to which "
       "the network search is confined (--interface sets it)."},
      {"XDG_CONFIG_HOME",
       "Where the libraries keep their settings, \"TCP Port\" among "
       "them (default ~/.config). Without a home folder the defaults are used "
       "and not stored."},
      {"XDG_RUNTIME_DIR",
       "The folder of the locks that give the programs of the user turns on "
       "a controller. Without it: RUNTIME_DIRECTORY (a systemd service's), "
       "/run/user/<uid>, ~/.linkwerk-locks."},
  };
  return list;
}

const Command* find_command(const std::string& name) {
  const auto& list = commands();
  auto found = std::find_if(list.begin(), list.end(),
                            [&](const Command& command) { return name == command.name; });
  return found == list.end() ? nullptr : &*found;
}

namespace {

constexpr size_t kFlagColumn = 20;
constexpr size_t kWidth = 79;

// Fills lines up to kWidth: the first starts with prefix, later ones with
// indent blanks; paragraphs (split by a blank line) stay apart.
void append_wrapped(std::string* out, const std::string& prefix, const std::string& text,
                    size_t indent) {
  std::string line = prefix;
  bool line_empty = true;
  std::istringstream paragraphs(text);
  std::string paragraph;
  bool first_paragraph = true;
  while (std::getline(paragraphs, paragraph)) {
    if (paragraph.empty()) continue;
    if (!first_paragraph) {
      *out += line + "\n\n";
      line = std::string(indent, ' ');
      line_empty = true;
    }
    first_paragraph = false;
    std::istringstream words(paragraph);
    std::string word;
    while (words >> word) {
      if (!line_empty && line.size() + 1 + word.size() > kWidth) {
        *out += line + "\n";
        line = std::string(indent, ' ');
        line_empty = true;
      }
      if (!line_empty) line += ' ';
      line += word;
      line_empty = false;
    }
  }
  *out += line + "\n";
}

void append_option(std::string* out, const Option& option) {
  std::string line = std::string("  ") + option.flag;
  line.append(line.size() < kFlagColumn ? kFlagColumn - line.size() : 1, ' ');
  append_wrapped(out, line, option.text, kFlagColumn);
}

}  // namespace

std::string tool_usage() {
  std::string out = std::string("Usage: vantorctl ") + tool_synopsis() + "\n\n";
  append_wrapped(&out, "", tool_description(), 0);
  out += "\nCommands:\n";
  for (const Command& command : commands()) {
    append_option(&out, {command.name, command.summary});
  }
  out += "\nOptions:\n";
  for (const Option& option : global_options()) append_option(&out, option);
  out += "\nExit status:\n";
  for (const ExitStatus& status : exit_statuses()) {
    append_option(&out, {std::to_string(status.code).c_str(), status.meaning});
  }
  out += "\nRun 'vantorctl COMMAND --help' for a command's arguments.\n";
  return out;
}

std::string command_usage(const Command& command) {
  std::string out = std::string("Usage: vantorctl [OPTIONS] ") + command.name;
  if (std::strlen(command.synopsis) > 0) out += std::string(" ") + command.synopsis;
  out += "\n\n";
  append_wrapped(&out, "", command.description, 0);
  if (!command.options.empty()) {
    out += "\nOptions:\n";
    for (const Option& option : command.options) append_option(&out, option);
  }
  out += "\nRun 'vantorctl --help' for the options of every command.\n";
  return out;
}

}  // namespace vantorctl::help
