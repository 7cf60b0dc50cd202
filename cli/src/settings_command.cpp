// vantorctl settings: the device-wide settings, slew rates, differential
// trigger inputs and the 48 V limit.

#include <algorithm>
#include <iostream>

#include "assignments.h"
#include "commands.h"
#include "controller.h"
#include "deadline.h"
#include "output.h"
#include "status_message.h"
#include "vantorclient/firmware_revision.h"
#include "vantorlib.h"

namespace vantorctl {

namespace {

// The position is the code stored in the controller, "slow" 0 to "fast" 3. Both slew_name and
// parse_slew count on this order.
const std::vector<std::string> kSlewNames = {"slow", "medium-slow", "medium-fast", "fast"};

// The bytes as the library reads and writes them. spare is neither shown nor settable; it is kept
// so that a write gives back what was read.
struct DeviceSettings {
  uint8_t slew[2] = {};
  uint8_t differential[2] = {};
  uint8_t limit48v = 0;
  uint8_t spare = 0;
};

// A code without a name is shown as its number, 7 as "7", rather than read past the end of the
// list.
std::string slew_name(uint8_t code) {
  return code < kSlewNames.size() ? kSlewNames[code] : std::to_string(code);
}

// The words are matched exactly, so "On" is refused. A refused text leaves the value as it was.
bool parse_switch(const std::string& text, uint8_t* value) {
  if (text == "on" || text == "1" || text == "true") {
    *value = 1;
  } else if (text == "off" || text == "0" || text == "false") {
    *value = 0;
  } else {
    return false;
  }
  return true;
}

// Takes a name or its code, so "medium-fast" and "2" both store 2. Just one digit is allowed: "02"
// is refused.
bool parse_slew(const std::string& text, uint8_t* value) {
  auto found = std::find(kSlewNames.begin(), kSlewNames.end(), text);
  if (found != kSlewNames.end()) {
    *value = static_cast<uint8_t>(found - kSlewNames.begin());
  } else if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') {
    *value = static_cast<uint8_t>(text[0] - '0');
  } else {
    return false;
  }
  return true;
}

// An empty result, or what is wrong with the assignment.
std::string apply(const std::string& assignment, DeviceSettings* s) {
  const size_t equals = assignment.find('=');
  const std::string field = assignment.substr(0, equals);
  const std::string value = equals == std::string::npos ? "" : assignment.substr(equals + 1);
  bool valid = false;
  std::string takes = "on or off";
  if (field == "slew1" || field == "slew2") {
    // The fifth character picks the array element: "slew2" gives '2' - '1', which is 1. The
    // comparison above has already limited it to 1 or 2.
    valid = parse_slew(value, &s->slew[field[4] - '1']);
    takes = "slow, medium-slow, medium-fast, fast or 0 to 3";
  } else if (field == "diff1" || field == "diff2") {
    valid = parse_switch(value, &s->differential[field[4] - '1']);
  } else if (field == "limit48v") {
    valid = parse_switch(value, &s->limit48v);
  } else {
    return "unknown setting '" + field + "'; the settings are slew1 slew2 diff1 diff2 limit48v";
  }
  return valid ? "" : assignment + ": takes " + takes;
}

// Only the second generation's answer depends on the firmware, so only it
// is asked.
bool needs_power_cycle(const Controller& c) {
  // Stays 0 for the first generation, which is not asked.
  int revision = 0;
  if (!c.first_generation()) {
    char firmware[API_VERSION_TEXT_SIZE + 1] = {};
    api_get_vantor_version(c.port(), firmware, nullptr, nullptr);
    revision = controller::firmwareRevision(firmware);
  }
  return controller::deviceSettingsNeedPowerCycle(c.generation(), revision);
}

// Slew rates go out as their codes and switches as true or false, while the rows for people show
// names and on or off.
QJsonObject settings_json(const DeviceSettings& s) {
  return {{"slew1", s.slew[0]},
          {"slew2", s.slew[1]},
          {"diff1", s.differential[0] != 0},
          {"diff2", s.differential[1] != 0},
          {"limit48v", s.limit48v != 0}};
}

const char* on_off(uint8_t value) { return value != 0 ? "on" : "off"; }

}  // namespace

// Tries the assignments on a scratch copy, opens the controller, reads the stored settings, lays
// the changes over them and writes the whole set back. Without assignments it only reads and
// shows.
int run_settings(const Invocation& in) {
  DeviceSettings changes;
  if (const int code = check_assignments(in.arguments, &changes, apply)) return code;

  Controller c;
  if (const int code = c.open(in.target)) return code;
  DeviceSettings s;
  // The first generation succeeds without its channel block when it cannot
  // read it or the block fails its check, and leaves these bytes as they
  // were: a flag it reads is 0 or 1, never the mark.  Shown or written back,
  // the bytes would pass for the stored settings and overwrite them.
  constexpr uint8_t kUnreadMark = 0xFF;
  s.differential[0] = kUnreadMark;
  uint16_t status = api_get_configuration(c.port(), s.slew, s.differential, &s.limit48v, &s.spare);
  if (status != 0) return report_failure("reading the device settings of " + c.name(), status);
  // Must come before the assignments are applied, as "diff1=on" would replace the mark and hide
  // the failed read. The slew rates would still be the zeros they started with and pass for
  // "slow".
  if (c.first_generation() && s.differential[0] == kUnreadMark) {
    report("reading the device settings of " + c.name() +
           ": the controller's channel block, which holds the slew rates and differential "
           "inputs, cannot be read or fails its check; nothing was written");
    return EX_IOERR;
  }

  bool power_cycle = false;
  if (!in.arguments.empty()) {
    for (const std::string& assignment : in.arguments) apply(assignment, &s);
    // One call writes every setting, so those not named go back with the values just read.
    status = api_set_configuration(c.port(), s.slew, s.differential, s.limit48v, s.spare);
    if (status != 0) return report_failure("writing the device settings of " + c.name(), status);
    // Asked only after a successful write; a plain read leaves power_cycle false.
    power_cycle = needs_power_cycle(c);
  }
  disarm_deadline();

  if (in.json) {
    QJsonObject document = settings_json(s);
    // The key is present only when something was set, so a script that only reads does not find
    // it.
    if (!in.arguments.empty()) document.insert("powerCycleNeeded", power_cycle);
    print_json(document);
    return 0;
  }
  // After a write these are the values that were sent; they are not read back from the controller.
  print_rows({{"slew1", slew_name(s.slew[0])},
              {"slew2", slew_name(s.slew[1])},
              {"diff1", on_off(s.differential[0])},
              {"diff2", on_off(s.differential[1])},
              {"limit48v", on_off(s.limit48v)}});
  if (power_cycle) out() << "You must power cycle the device for these changes to take effect\n";
  return 0;
}

}  // namespace vantorctl
