/*
 * Holds the wording of the help as tables and lays it out for a terminal. The tables are built on
 * first use and only read afterwards, so references and pointers into them stay good for the rest
 * of the run. tool_usage walks several tables into one text, while command_usage takes a single
 * entry, such as the one find_command points to. Both send their prose through append_wrapped,
 * which fills the lines afresh. Ranges, defaults and exit statuses are plain words here, tied to
 * no constant, so a change in behaviour needs a change of text too.
 */
#include "help_text.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace vantorctl::help {

// A phrase without a full stop, like the summaries in commands(). Neither tool_usage nor
// command_usage prints it.
const char* tool_summary() { return "program two-output LED strobe controllers from scripts"; }

// Starts after the tool's name, which tool_usage puts in front. It is printed without wrapping, so
// the usage line may be longer than kWidth.
const char* tool_synopsis() {
  return "[--usb N | --host ADDRESS[:PORT]... | --hosts FILE] [--jobs N] [--timeout MS] [--json] "
         "COMMAND [ARGUMENTS]";
}

const char* tool_description() {
  // Adjacent literals are joined with nothing between them, so each piece has to end in its own
  // blank: without the one after "either" the text would read "eithergeneration". Where a new
  // paragraph starts, one line break ends the old paragraph and a second one makes the blank line.
  return "vantorctl reads and changes the settings of a strobe controller of either "
         "generation, over USB or over TCP, one command per call. It talks to the "
         "controller through vantorlib, as the desktop program vantordesk does, and "
         "reads and writes the same profile files.\n"
         "\n"
         "Text for people goes to standard output; with --json a command prints one "
         "JSON document instead, whose field names are those that set, settings and "
         "network accept, and a failure prints a JSON error object. Messages go to "
         "standard error and name the controller's status by its catalogue name and text.\n"
         "\n"
         "info, get, set, program, trigger, errors and watch take several controllers "
         "(--host given more than once, or --hosts): each is driven by a vantorctl process of "
         "its own, up to --jobs at a time, and one result is printed per controller, in the "
         "order given; with --json an array of {address, exitStatus, result or error}. The "
         "exit status is 0 when every controller succeeded, else that of the first one that "
         "did not.";
}

// Options of the tool as a whole; those of a single command stand in its entry in commands().
// command_usage shows these only as [OPTIONS] and points to the tool's own help. The ports 0 to 49
// agree with the 50 ports that the list command tries, counted from 0.
const std::vector<Option>& global_options() {
  // Filled on the first call, which C++ makes safe even when threads race for it. The order here
  // is the order in which tool_usage prints the options.
  static const std::vector<Option> options = {
      {"--usb N",
       "The controller on USB port N, 0 to 49: the N+1-th controller of its "
       "generation. This is the default, with port 0."},
      {"--host ADDRESS[:PORT]",
       "The controller at this IPv4 address or host name, over TCP, at PORT for this call "
       "or else at the stored \"TCP Port\" setting that vantordesk uses (1234 unless "
       "changed; see config). IPv6 addresses are refused. May be repeated."},
      {"--hosts FILE",
       "The controllers listed in FILE, one ADDRESS[:PORT] a line (blank lines and text "
       "after # ignored); - reads the list from standard input."},
      {"--jobs N", "With several controllers, drive at most N at a time (default 32)."},
      {"--timeout MS",
       "Give up after MS milliseconds in all (exit status 75). Without it "
       "each answer is waited for 4 to 6 seconds."},
      {"--json", "Print one JSON document on standard output (see docs/vantorctl.md)."},
      {"--help", "Describe the tool, or the command it follows, and exit."},
      {"--version", "Print the versions of vantorctl and vantorlib and exit."},
  };
  return options;
}

// The members are given by position: name, synopsis, summary, description, options. The first four
// are all const char*, so two of them swapped would still compile and only show up in the printed
// help. tool_usage prints name and summary; command_usage prints the name and everything except
// the summary.
const std::vector<Command>& commands() {
  // Exit statuses named in these descriptions, such as 3 for settings kept differently and 65 for
  // a bad profile, also stand in exit_statuses(), and the two places have to agree. Field names
  // and ranges are likewise repeated between entries: program refers to the checks that set
  // describes, so a change to the text of set can alter what program promises.
  static const std::vector<Command> list = {
      {"list",
       "[--no-usb] [--no-network] [--interface NAME]...",
       "USB controllers and controllers found on the network",
       "Lists the USB controllers of both generations (port, generation, serial number) "
       "and searches the private IPv4 networks of this computer for second-generation "
       "controllers, which answer with their address. The search takes about one second, "
       "all network interfaces being asked at once.",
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
       "test; see set for the desktop program's names), input (the trigger source: none, 1, "
       "2), trigger (the edge: rising, falling), current in A, pulseWidth, pulseDelay and offTime "
       "in µs, and repeat. "
       "Then its limits, which the controller computes from its light head: maxCurrent "
       "for the pulse width, maxWidth for the current and maxRate, the highest pulse "
       "rate in Hz, for both.",
       {{"--output 1|2", "Only this output."},
        {"--default", "The stored default taken at power-up instead of the active settings."}}},
      {"set",
       "--output 1|2 [--save] [--dry-run] [--accept-adjusted] FIELD=VALUE...",
       "change an output's settings",
       "Changes the named fields of one output and keeps the others: mode=pulsed|train|"
       "continuous|test (or 0 to 3) or setup, input=none|1|2, trigger=rising|falling (or 1, 0), "
       "current=A (0 to 50), pulseWidth=µs (0 to 100000), pulseDelay=µs (0 to 1000), "
       "offTime=µs (0 to 100000), repeat=N (0 to 1000).\n"
       "\n"
       "Before anything is written the new settings are checked against the ranges above and "
       "against the light head's limits: the current against the largest current for the "
       "pulse width, or, when only the width changes, the width against the largest width "
       "for the current. Settings that hold the output on (continuous mode, and the constant "
       "output of setup) are checked against the largest current for the longest pulse, "
       "100000 µs, and refused where the controller computes none. A value beyond its limit "
       "is refused with a message that names the field, the value and the limit, and nothing "
       "is written (exit status 64).\n"
       "\n"
       "The mode names of the desktop program are taken too, in any letter case: Pulsed is "
       "pulsed (0), Test is test (3), and Setup writes the desktop program's constant low "
       "output for aligning optics (test mode at 100000 µs and 0.1 A, with no delay, off time "
       "or repeat count), which the controller reports back as continuous.\n"
       "\n"
       "After writing, the settings are read back. Where the controller keeps something other "
       "than was asked (a repeat count above 1 makes a train, a train of one pulse is a single "
       "pulse, test mode has no trigger input) each difference is named on standard error "
       "with the value asked and the value kept, and the exit status is 3. With --json the "
       "settings as kept are printed, with the differences.",
       {{"--output 1|2", "The output to change (required)."},
        {"--save",
         "Also store the settings as the output's default, as vantordesk's "
         "Program does."},
        {"--dry-run", "Check everything and print what would be written, without writing."},
        {"--accept-adjusted",
         "Exit with status 0 where the controller keeps other settings than were asked; "
         "the differences are still named."}}},
      {"program",
       "[--dry-run] [--accept-adjusted] FILE.json|FILE.str|-",
       "program both outputs from a profile file",
       "Programs both outputs, active and default, from a settings profile of vantordesk "
       "(a .json file, a legacy .str file, or - for JSON on standard input). The profile is "
       "read strictly: a JSON profile must be an array of the two outputs, each an object "
       "with all eight fields (mode, input, trigger, current, pulseWidth, pulseDelay, offTime, "
       "repeat), each a number as the file holds it within its range: not negative, whole "
       "where the field is whole, and a mode, input or trigger with a meaning. A file larger "
       "than 4 MiB is refused unread. Both outputs are then checked as set checks them; "
       "anything wrong gives exit status 65 with a message naming what, and nothing is "
       "written. The settings are read back as set reads them (exit status 3 for a "
       "difference).",
       {{"--dry-run", "Check everything and print what would be written, without writing."},
        {"--accept-adjusted",
         "Exit with status 0 where the controller keeps other settings than were asked."}}},
      {"save",
       "[--default] FILE.json",
       "write both outputs into a profile file",
       "Writes the active settings of both outputs into a settings profile that vantordesk "
       "loads, with the desktop program's own writer. The file is replaced atomically; a "
       "target that exists and is not a regular file (a device, a FIFO, a folder) is refused "
       "with exit status 73.",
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
       "names and texts. Reading takes the entries out of the queue, so they are read only "
       "where standard output is open; should writing them fail afterwards, the message says "
       "how many were lost (exit status 74). The first generation keeps no error queue.",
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
      {"config",
       "[tcpPort=N] [connectTimeout=MS]",
       "the stored TCP settings of the libraries",
       "Without arguments, shows the settings that the libraries keep for every program of the "
       "user: tcpPort, the TCP port at which controllers are reached (the \"TCP Port\" "
       "setting, 1234 unless changed; --host ADDRESS:PORT overrides it for one call), and "
       "connectTimeout, how long a TCP connect may take in ms (5000 unless changed). With "
       "arguments, stores the named ones and keeps the other. No controller is needed.",
       {}},
      {"watch",
       "[--interval MS] [--count N]",
       "the status word and error queue, sample by sample",
       "Reads the controller's status word and takes its error queue every interval and "
       "prints one line per sample (with --json one JSON object a line, naming the address, "
       "the time in UTC, statusWord and errors). A controller that stops answering gives a "
       "line with its error and is opened again at the next sample. Stops cleanly on SIGINT "
       "or SIGTERM, after --count samples, or when a line cannot be written. --timeout "
       "bounds each sample.",
       {{"--interval MS", "Time between samples, 10 ms or more (default 1000)."},
        {"--count N", "Stop after N samples."}}},
  };
  return list;
}

// From 64 up the numbers carry their sysexits.h meanings, for example 69 for EX_UNAVAILABLE and 75
// for EX_TEMPFAIL. The 3 lies outside that range and marks a write that took place but was not
// kept as asked, so a script can tell it from a refusal, where nothing was written.
const std::vector<ExitStatus>& exit_statuses() {
  static const std::vector<ExitStatus> list = {
      {0, "success"},
      {3,
       "written, but the controller keeps other settings than were asked (set, program; "
       "see --accept-adjusted)"},
      {64, "the command line is wrong, or a value is beyond its limit"},
      {65,
       "the profile file is not a valid profile, is larger than 4 MiB, or holds values beyond "
       "their limits (nothing written)"},
      {66, "the profile file or the host list cannot be read"},
      {69, "no controller found"},
      {73, "the profile file cannot be written, or exists and is not a regular file"},
      {74,
       "input/output error: the controller refused, the connection failed, or standard "
       "output cannot be written"},
      {75, "time-out: the controller did not answer in time (try again)"},
      {77, "permission denied on the controller's hidraw device"},
  };
  return list;
}

// Printed by neither tool_usage nor command_usage. One entry may name several variables: the
// locale ones stand in their POSIX order of precedence, LC_ALL first. For the discovery variable,
// the list command joins its --interface names with commas, so eth0 and eth1 become "eth0,eth1",
// and that replaces a value already set.
const std::vector<Option>& environment() {
  static const std::vector<Option> list = {
      {"VANTOR_DISCOVERY_INTERFACES",
       "A comma-separated list of interface names to which "
       "the network search is confined (--interface sets it)."},
      {"LC_ALL, LC_CTYPE, LANG",
       "Text shows µs where the locale's character set is UTF-8 and us elsewhere; JSON "
       "is UTF-8 always."},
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

// Only a whole name in the same letter case matches: "watch" is found, "Watch" and "wat" are not.
// Names have to be unique, since the first match wins and a second entry of that name could not be
// reached.
const Command* find_command(const std::string& name) {
  const auto& list = commands();
  // name is a std::string, so == compares characters. Between two const char* it would compare
  // addresses.
  auto found = std::find_if(list.begin(), list.end(),
                            [&](const Command& command) { return name == command.name; });
  // The pointer leads into the static table, so the caller neither frees it nor has to copy the
  // entry. It stays valid because the table is const and cannot grow and move its elements.
  return found == list.end() ? nullptr : &*found;
}

namespace {

// Column, counted from 0, at which the text beside a flag starts and its further lines are
// indented. Flags of up to 17 characters fit, with two blanks before them and at least one after.
constexpr size_t kFlagColumn = 20;
// Longest line, without its line break, to which append_wrapped will still add a word; one less
// than the usual 80 columns.
constexpr size_t kWidth = 79;

// Fills lines up to kWidth: the first starts with prefix, later ones with
// indent blanks; paragraphs (split by a blank line) stay apart.
void append_wrapped(std::string* out, const std::string& prefix, const std::string& text,
                    size_t indent) {
  // The line being filled; it reaches out only when it is complete. The prefix counts towards the
  // width but is not padded to indent, so a caller that wants the first line to align has to pad
  // it beforehand.
  std::string line = prefix;
  // True while the line holds no word, though it may already hold the prefix or the indent. This
  // keeps a stray blank from the first word, and lets a word too long for any line stand on its
  // own instead of pushing out a line of blanks first.
  bool line_empty = true;
  std::istringstream paragraphs(text);
  std::string paragraph;
  bool first_paragraph = true;
  // getline stops at each line break, so even a single one in the text starts a new paragraph.
  while (std::getline(paragraphs, paragraph)) {
    // A blank line arrives here as an empty string. Skipping it means that several in a row still
    // give one gap, and that blank lines at the start or end of the text give none.
    if (paragraph.empty()) continue;
    // The gap is written before a later paragraph, not after each one, so the text never ends in a
    // blank line. The first line break ends the pending line, the second makes the gap.
    if (!first_paragraph) {
      *out += line + "\n\n";
      line = std::string(indent, ' ');
      line_empty = true;
    }
    first_paragraph = false;
    std::istringstream words(paragraph);
    std::string word;
    while (words >> word) {
      // The 1 is the blank between the words. A line of 70 characters still takes a word of 8,
      // which makes 79, while a word of 9 would make 80 and goes to the next line.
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

// Also used for commands and exit statuses, with the name or number in place of the flag. It
// copies what it needs and keeps no pointer, which tool_usage relies on.
void append_option(std::string* out, const Option& option) {
  std::string line = std::string("  ") + option.flag;
  // "--usb N" with its two blanks makes 9 characters and gets 11 more blanks. "--host
  // ADDRESS[:PORT]" makes 23, already past the column, and gets a single one. Without the
  // comparison the unsigned subtraction would wrap round to a huge count.
  line.append(line.size() < kFlagColumn ? kFlagColumn - line.size() : 1, ' ');
  append_wrapped(out, line, option.text, kFlagColumn);
}

}  // namespace

std::string tool_usage() {
  std::string out = std::string("Usage: vantorctl ") + tool_synopsis() + "\n\n";
  // append_wrapped ends its last line with one line break, so the line break that opens each
  // heading below is what makes the blank line above it.
  append_wrapped(&out, "", tool_description(), 0);
  out += "\nCommands:\n";
  for (const Command& command : commands()) {
    append_option(&out, {command.name, command.summary});
  }
  out += "\nOptions:\n";
  for (const Option& option : global_options()) append_option(&out, option);
  out += "\nExit status:\n";
  for (const ExitStatus& status : exit_statuses()) {
    // The string made by std::to_string lives until the end of this statement, so its c_str() is
    // good for the call and no longer. Collecting these Options first and printing them later
    // would leave dangling pointers.
    append_option(&out, {std::to_string(status.code).c_str(), status.meaning});
  }
  out += "\nRun 'vantorctl COMMAND --help' for a command's arguments.\n";
  return out;
}

// Takes a reference, so a nullptr from find_command has to be dealt with before the call.
std::string command_usage(const Command& command) {
  std::string out = std::string("Usage: vantorctl [OPTIONS] ") + command.name;
  // The synopsis may be empty, as for info; the usage line then ends at the name, without a
  // trailing blank.
  if (std::strlen(command.synopsis) > 0) out += std::string(" ") + command.synopsis;
  out += "\n\n";
  append_wrapped(&out, "", command.description, 0);
  // info, settings and config have no options of their own, and a heading with nothing below it is
  // left out.
  if (!command.options.empty()) {
    out += "\nOptions:\n";
    for (const Option& option : command.options) append_option(&out, option);
  }
  out += "\nRun 'vantorctl --help' for the options of every command.\n";
  return out;
}

}  // namespace vantorctl::help
