/*
 * Turns the words of the command line into an Invocation. parse_command_line works in two passes:
 * the first sorts the words into command, arguments and pending options, the second checks each
 * option against the command and lets its rule store the value. Options may stand before the
 * command, so whether they belong to it is known only after the last word. The table in
 * option_rules joins each flag to its commands and its setter. Rules on combinations come last, in
 * part in check_arguments, and a failure leaves its message in *error.
 */
#include "command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include "common/host_port.h"
#include "help_text.h"

namespace vantorctl {

namespace {

constexpr int kLastPort = 49;

// Reads a whole decimal number from low to high, both included, and sets *value only on success.
bool parse_integer(const std::string& text, long low, long high, long* value) {
  // strtol would skip a leading space and accept a sign, so that "+5" would read as 5.
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // errno tells of a number too large for long, *end of text after the digits: "12ms" stops at the
  // m and is refused.
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

using Setter = std::function<bool(Invocation*, const std::string& value)>;

// Goes by form alone: a leading bracket or more than one colon. In ADDRESS:PORT the first and last
// colon are the same one, and without a colon both searches give npos.
bool is_ipv6_form(const std::string& text) {
  return !text.empty() && (text[0] == '[' || text.find(':') != text.rfind(':'));
}

// set returns false for a value it does not accept; for a flag that takes no value it is called
// with an empty string.
struct OptionRule {
  const char* flag;
  bool takes_value;
  const char* commands;  // the commands that take it, "*" for all
  Setter set;
};

// The member pointer picks the bool, so that the flags without a value share one setter.
bool set_flag(bool Invocation::*member, Invocation* invocation) {
  invocation->*member = true;
  return true;
}

// Serves the rules of --hosts and --jobs as well as fans_out, which keeps the three in agreement.
constexpr const char* kFanOutCommands = "info get set program trigger errors watch";

// Whether the blank-separated names hold command.
bool listed(const char* names, const std::string& command) {
  // Compares whole words: a plain substring search would find "set" inside "settings".
  std::istringstream words(names);
  std::string name;
  while (words >> name) {
    if (name == command) return true;
  }
  return false;
}

// Built on the first call and unchanged from then on, so the pointers find_rule hands out stay
// valid while options are pending.
const std::vector<OptionRule>& option_rules() {
  static const char* kDeviceCommands =
      "info get set program save trigger errors settings network watch";
  static const std::vector<OptionRule> rules = {
      {"--usb", true, kDeviceCommands,
       [](Invocation* in, const std::string& value) {
         long port = 0;
         if (!parse_integer(value, 0, kLastPort, &port)) return false;
         in->target.usb = true;
         in->target.usb_port = static_cast<uint8_t>(port);
         return true;
       }},
      {"--host", true, kDeviceCommands,
       [](Invocation* in, const std::string& value) {
         // Split only to check the form: both parts are dropped and the text is kept as given.
         char host[common::kHostTextSize];
         uint16_t tcp_port = 0;
         if (!common::split_host_port(value.c_str(), host, &tcp_port)) return false;
         in->target.usb = false;
         in->target.host = value;
         // Each --host is added to the list, while target holds the last one given.
         in->hosts.push_back(value);
         return true;
       }},
      {"--hosts", true, kFanOutCommands,
       [](Invocation* in, const std::string& value) {
         if (value.empty()) return false;
         in->hosts_file = value;
         return true;
       }},
      {"--jobs", true, kFanOutCommands,
       [](Invocation* in, const std::string& value) {
         long jobs = 0;
         if (!parse_integer(value, 1, 256, &jobs)) return false;
         in->jobs = static_cast<int>(jobs);
         return true;
       }},
      {"--interval", true, "watch",
       [](Invocation* in, const std::string& value) {
         long ms = 0;
         // The upper bound is a day, 86,400,000 ms, which fits the int it is stored in.
         if (!parse_integer(value, 10, 24L * 3600 * 1000, &ms)) return false;
         in->interval_ms = static_cast<int>(ms);
         return true;
       }},
      {"--count", true, "watch",
       [](Invocation* in, const std::string& value) {
         long count = 0;
         if (!parse_integer(value, 1, 1L << 30, &count)) return false;
         in->count = count;
         return true;
       }},
      {"--timeout", true, "*",
       [](Invocation* in, const std::string& value) {
         long ms = 0;
         if (!parse_integer(value, 1, 24L * 3600 * 1000, &ms)) return false;
         in->timeout_ms = static_cast<int>(ms);
         return true;
       }},
      {"--output", true, "get set trigger",
       [](Invocation* in, const std::string& value) {
         long output = 0;
         if (!parse_integer(value, 1, 2, &output)) return false;
         in->output = static_cast<uint8_t>(output);
         return true;
       }},
      {"--interface", true, "list",
       [](Invocation* in, const std::string& value) {
         if (value.empty() || value.find(',') != std::string::npos) return false;
         in->interfaces.push_back(value);
         return true;
       }},
      {"--json", false, "*", [](Invocation* in, auto&) { return set_flag(&Invocation::json, in); }},
      {"--default", false, "get save",
       [](Invocation* in, auto&) { return set_flag(&Invocation::use_default, in); }},
      {"--save", false, "set",
       [](Invocation* in, auto&) { return set_flag(&Invocation::save, in); }},
      {"--dry-run", false, "set program",
       [](Invocation* in, auto&) { return set_flag(&Invocation::dry_run, in); }},
      {"--accept-adjusted", false, "set program",
       [](Invocation* in, auto&) { return set_flag(&Invocation::accept_adjusted, in); }},
      {"--clear", false, "errors",
       [](Invocation* in, auto&) { return set_flag(&Invocation::clear, in); }},
      {"--factory", false, "network",
       [](Invocation* in, auto&) { return set_flag(&Invocation::factory, in); }},
      {"--no-usb", false, "list",
       [](Invocation* in, auto&) { return set_flag(&Invocation::no_usb, in); }},
      {"--no-network", false, "list",
       [](Invocation* in, auto&) { return set_flag(&Invocation::no_network, in); }},
  };
  return rules;
}

const OptionRule* find_rule(const std::string& flag) {
  for (const OptionRule& rule : option_rules()) {
    if (flag == rule.flag) return &rule;
  }
  return nullptr;
}

bool takes(const OptionRule& rule, const std::string& command) {
  return std::strcmp(rule.commands, "*") == 0 || listed(rule.commands, command);
}

// What each command needs beyond its options.
bool check_arguments(const Invocation& in, std::string* error) {
  // The first rule broken is the one reported, and the order matters: arguments[0] of program is
  // read only after a count other than 1 has been turned away.
  const std::string& c = in.command;
  const size_t count = in.arguments.size();
  if ((c == "set" || c == "trigger") && !in.output) {
    *error = c + " needs --output 1 or --output 2";
  } else if (c == "set" && count == 0) {
    *error = "set needs at least one FIELD=VALUE";
  } else if ((c == "program" || c == "save") && count != 1) {
    *error = c + " takes one file name";
  } else if (c == "network" && in.factory && count > 0) {
    *error = "network --factory takes no settings";
  } else if (c == "program" && in.arguments[0] == "-" && in.hosts_file == "-") {
    *error = "program - and --hosts - cannot both read standard input";
  } else if (c != "set" && c != "settings" && c != "network" && c != "program" && c != "save" &&
             c != "config" && count > 0) {
    *error = c + " takes no argument '" + in.arguments[0] + "'";
  } else {
    return true;
  }
  return false;
}

// An option as read in the first pass, waiting for the command to be known; rule points into the
// table of option_rules.
struct PendingOption {
  const OptionRule* rule;
  std::string value;
};

}  // namespace

bool fans_out(const std::string& command) { return listed(kFanOutCommands, command); }

// A hosts file counts as several whatever it holds, as it is not read here.
bool names_several(const Invocation& in) { return in.hosts.size() > 1 || in.hosts_file; }

bool parse_command_line(int argc, const char* const* argv, Invocation* in, std::string* error) {
  std::vector<PendingOption> options;
  bool only_arguments = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // After "--" even a word with a leading dash becomes the command or an argument.
    if (!only_arguments && word == "--") {
      only_arguments = true;
    } else if (!only_arguments && (word == "--help" || word == "-h")) {
      in->help = true;
    } else if (!only_arguments && word == "--version") {
      in->version = true;
    } else if (!only_arguments && word.size() > 1 && word[0] == '-') {
      // A lone "-" does not get here and stays an argument, as in "program -" for standard input.
      // "--jobs=4" splits into "--jobs" and "4"; without an equals sign, substr takes the whole
      // word.
      const size_t equals = word.find('=');
      const std::string flag = word.substr(0, equals);
      const OptionRule* rule = find_rule(flag);
      if (rule == nullptr) {
        *error = "unknown option " + flag;
        return false;
      }
      std::string value;
      if (equals != std::string::npos) {
        value = word.substr(equals + 1);
      } else if (rule->takes_value) {
        if (i + 1 >= argc) {
          *error = flag + " needs a value";
          return false;
        }
        // The next word is the value whatever it looks like, so that "--hosts -" works.
        value = argv[++i];
      }
      if (!rule->takes_value && equals != std::string::npos) {
        *error = flag + " takes no value";
        return false;
      }
      options.push_back({rule, value});
    } else if (in->command.empty()) {
      in->command = word;
    } else {
      in->arguments.push_back(word);
    }
  }
  // Neither the version nor the general help needs a command, and pending options are left
  // unchecked.
  if (in->version || (in->help && in->command.empty())) return true;
  if (in->command.empty()) {
    *error = "no command given";
    return false;
  }
  if (help::find_command(in->command) == nullptr) {
    *error = "unknown command '" + in->command + "'";
    return false;
  }
  // Returns before the options are applied and the arguments checked, so that "set --help" works
  // without --output.
  if (in->help) return true;
  int usb_targets = 0;
  for (const PendingOption& option : options) {
    if (!takes(*option.rule, in->command)) {
      *error = in->command + " does not take " + option.rule->flag;
      return false;
    }
    // Tested ahead of the setter, so that the user reads about IPv6 instead of a general "bad
    // value".
    if (std::strcmp(option.rule->flag, "--host") == 0 && is_ipv6_form(option.value)) {
      *error = "--host " + option.value +
               ": IPv6 addresses are not supported; the controllers are reached over IPv4 "
               "(ADDRESS or ADDRESS:PORT)";
      return false;
    }
    // Setters run in the order of the command line, so a later single value replaces an earlier
    // one: "--jobs 2 --jobs 8" leaves 8.
    if (!option.rule->set(in, option.value)) {
      *error = std::string("bad value for ") + option.rule->flag + ": '" + option.value + "'";
      return false;
    }
    const std::string flag = option.rule->flag;
    // Counted because target holds a single port, where a second --usb leaves no trace of the
    // first.
    if (flag == "--usb") ++usb_targets;
  }
  if (usb_targets > 0 && (!in->hosts.empty() || in->hosts_file)) {
    *error = "give either --usb or --host";
    return false;
  }
  if (usb_targets > 1) {
    *error = "give one --usb";
    return false;
  }
  // Reached, for instance, by "save" with two --host options, or with one --host given twice.
  if (names_several(*in) && !fans_out(in->command)) {
    *error = in->command +
             " takes one controller; several are taken by info get set program "
             "trigger errors watch";
    return false;
  }
  return check_arguments(*in, error);
}

}  // namespace vantorctl
