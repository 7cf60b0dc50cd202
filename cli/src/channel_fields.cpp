/*
 * Translates one output's settings between text, numbers and JSON, and holds the range of each
 * field. A single rule table drives it: apply_channel_assignment splits FIELD=VALUE, finds the
 * rule and lets assign parse the value, while range_refusal holds an already filled record against
 * the same maxima. The remaining functions name modes, inputs and edges, fill in the setup record
 * and print floats in their shortest exact decimals. Nothing here contacts a controller, and the
 * shared tables are not changed once built.
 */
#include "channel_fields.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vantorctl {

namespace {

// Selects the parser in assign and the hint in what_it_takes. Microseconds and Count both take the
// whole-number path there.
enum class Kind { Mode, Input, Edge, Amperes, Microseconds, Count };

struct FieldRule {
  const char* name;
  Kind kind;
  double maximum;  // the desktop program's control range, from 0
  const char* unit;
};

// The ranges of the desktop program's boxes: it cannot write anything
// beyond them, so neither does this tool.
const std::vector<FieldRule>& field_rules() {
  // The order here is the order of the rows printed by get and of the names in the unknown-field
  // message. A new field also needs its own branch in numeric_value and assign: their last
  // branches would otherwise treat it as repeat and pulseDelay.
  static const std::vector<FieldRule> rules = {
      {"mode", Kind::Mode, API_MODE_TEST, ""},
      {"input", Kind::Input, 2, ""},
      {"trigger", Kind::Edge, 1, ""},
      {"current", Kind::Amperes, 50.0, "A"},
      {"pulseWidth", Kind::Microseconds, 100000, "µs"},
      {"pulseDelay", Kind::Microseconds, 1000, "µs"},
      {"offTime", Kind::Microseconds, 100000, "µs"},
      {"repeat", Kind::Count, 1000, ""},
  };
  return rules;
}

// Names must match exactly, case included. The pointer stays valid because the table is static;
// null means an unknown field.
const FieldRule* find_rule(const std::string& name) {
  for (const FieldRule& rule : field_rules()) {
    if (name == rule.name) return &rule;
  }
  return nullptr;
}

// In the order of the mode numbers.
const std::vector<std::string> kModeNames = {"pulsed", "train", "continuous", "test"};

std::string lower_case(std::string text) {
  // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes;
  // hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

double numeric_value(const std::string& field, const ChannelConfig& c) {
  if (field == "mode") return c.mode;
  if (field == "input") return c.input;
  if (field == "trigger") return c.trigger;
  if (field == "current") return static_cast<double>(c.current);
  if (field == "pulseWidth") return c.pulseWidth;
  if (field == "pulseDelay") return c.pulseDelay;
  if (field == "offTime") return c.offTime;
  // Any name not tested above ends up here, so callers must pass a name from the rule table.
  return c.repeat;
}

// Whole numbers only: a count or a time in µs has no fraction.
bool parse_whole(const std::string& text, unsigned long* value) {
  // strtoul would skip leading blanks and accept a sign, turning "-1" into a huge number.
  // Requiring a digit first rules both out.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtoul(text.c_str(), &end, 10);
  // errno catches a number too large for unsigned long; the end test rejects trailing text, as in
  // "12x".
  return errno == 0 && *end == '\0';
}

bool parse_word(const std::string& text, const std::vector<std::string>& words,
                unsigned long* value) {
  // A word's place in the list is its value: "continuous" gives 2. Anything else must be a whole
  // number, so "2" means the same.
  auto found = std::find(words.begin(), words.end(), text);
  if (found == words.end()) return parse_whole(text, value);
  *value = static_cast<unsigned long>(found - words.begin());
  return true;
}

// The wording must be kept in step with what assign accepts for each kind.
std::string what_it_takes(const FieldRule& rule) {
  switch (rule.kind) {
    case Kind::Mode: return "pulsed, train, continuous, test, setup or 0 to 3";
    case Kind::Input: return "none, 1 or 2";
    case Kind::Edge: return "rising, falling, 1 or 0";
    case Kind::Amperes: return "a current in A, such as 1.5";
    default: return "a whole number";
  }
}

// Malformed is answered with what the field takes, AboveLimit with the field's maximum.
enum class Parsed { Ok, Malformed, AboveLimit };

// Parses text for rule into config.  A number beyond the field's range is
// caught before it is narrowed to the field's type.
Parsed assign(const FieldRule& rule, const std::string& text, ChannelConfig* c) {
  unsigned long whole = 0;
  switch (rule.kind) {
    case Kind::Mode:
      // The desktop program's names are the API's where they mean the same
      // mode; its Setup is a record of its own.
      if (lower_case(text) == "setup") {
        *c = setup_record(*c);
        return Parsed::Ok;
      }
      // A mode above 3 counts as Malformed rather than AboveLimit, so the message lists the
      // accepted names.
      if (!parse_word(lower_case(text), kModeNames, &whole) || whole > 3) return Parsed::Malformed;
      c->mode = static_cast<uint8_t>(whole);
      return Parsed::Ok;
    case Kind::Input:
      // The one-word list makes "none" 0. Case is not folded here, unlike for mode, so "None" is
      // refused.
      if (!parse_word(text, {"none"}, &whole) || whole > 2) return Parsed::Malformed;
      c->input = static_cast<uint8_t>(whole);
      return Parsed::Ok;
    case Kind::Edge:
      if (text == "rising") {
        whole = 1;
      } else if (text == "falling") {
        whole = 0;
      } else if (!parse_whole(text, &whole) || whole > 1) {
        return Parsed::Malformed;
      }
      c->trigger = static_cast<uint8_t>(whole);
      return Parsed::Ok;
    case Kind::Amperes: {
      // strtof would also accept a sign, leading blanks, "inf" and "nan"; the first character
      // excludes them. A lone "." passes this test but fails the next, because nothing is
      // converted and end still points at it.
      if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.'))
        return Parsed::Malformed;
      char* end = nullptr;
      errno = 0;
      const float amperes = std::strtof(text.c_str(), &end);
      if (errno != 0 || *end != '\0' || !std::isfinite(amperes)) return Parsed::Malformed;
      if (static_cast<double>(amperes) > rule.maximum) return Parsed::AboveLimit;
      c->current = amperes;
      return Parsed::Ok;
    }
    default: break;
  }
  if (!parse_whole(text, &whole)) return Parsed::Malformed;
  // The comparison has to come before the casts below. A pulseDelay of 65537 is refused here; cast
  // to 16 bits first, it would become 1 and pass.
  if (static_cast<double>(whole) > rule.maximum) return Parsed::AboveLimit;
  const std::string field = rule.name;
  if (field == "pulseWidth") {
    c->pulseWidth = static_cast<uint32_t>(whole);
  } else if (field == "offTime") {
    c->offTime = static_cast<uint32_t>(whole);
  } else if (field == "repeat") {
    c->repeat = static_cast<uint32_t>(whole);
  } else {
    c->pulseDelay = static_cast<uint16_t>(whole);
  }
  return Parsed::Ok;
}

std::string above_limit(const FieldRule& rule, const std::string& value) {
  const std::string unit = rule.unit[0] != '\0' ? std::string(" ") + rule.unit : "";
  char limit[32];
  // %g prints 100000 in full, but a maximum of 1000000 would appear as 1e+06.
  std::snprintf(limit, sizeof limit, "%g", rule.maximum);
  return std::string(rule.name) + "=" + value + unit + " is above its limit of " + limit + unit;
}

}  // namespace

const std::vector<std::string>& channel_field_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const FieldRule& rule : field_rules()) list.push_back(rule.name);
    return list;
  }();
  return names;
}

// Returns "" on success, otherwise the problem. On failure config is unchanged, since assign
// stores a value only after its checks. The field name is set as soon as an '=' is found, even if
// the name turns out to be unknown; without '=' it keeps its old content.
std::string apply_channel_assignment(const std::string& assignment, ChannelConfig* config,
                                     std::string* field) {
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos) return "'" + assignment + "' is not FIELD=VALUE";
  *field = assignment.substr(0, equals);
  const FieldRule* rule = find_rule(*field);
  if (rule == nullptr) {
    std::string known;
    for (const std::string& name : channel_field_names()) known += " " + name;
    return "unknown field '" + *field + "'; the fields are" + known;
  }
  const std::string value = assignment.substr(equals + 1);
  switch (assign(*rule, value, config)) {
    case Parsed::Malformed: return *field + "=" + value + ": takes " + what_it_takes(*rule);
    case Parsed::AboveLimit: return above_limit(*rule, value);
    default: return "";
  }
}

// Checks one field of a record whose values did not have to pass through assign. A pulseWidth of
// 150000 gives "pulseWidth=150000 µs is above its limit of 100000 µs". An unknown field name gives
// no refusal.
std::string range_refusal(const std::string& field, const ChannelConfig& config) {
  const FieldRule* rule = find_rule(field);
  if (rule == nullptr || numeric_value(field, config) <= rule->maximum) return "";
  // Numbers, not names: a mode or input beyond its range has no name.
  char value[32];
  std::snprintf(value, sizeof value, "%.0f", numeric_value(field, config));
  // The current needs its decimals: 50.1 through "%.0f" would read as 50, which is the limit
  // itself.
  return above_limit(*rule, field == "current" ? float_text(config.current) : value);
}

std::string edge_conflict(uint8_t output, const ChannelConfig& config, const ChannelConfig& other) {
  // Input 0 means none, so two outputs that both have no input can't conflict.
  if (config.input == 0 || config.input != other.input) return "";
  // Triggers are compared as true or false because any nonzero value is a rising edge, as in
  // edge_name.
  if ((config.trigger != 0) == (other.trigger != 0)) return "";
  return std::string("trigger=") + edge_name(config.trigger) + " on output " +
         std::to_string(output) + " differs from output " + std::to_string(3 - output) +
         ", which fires on the " + edge_name(other.trigger) + " edge of input " +
         std::to_string(config.input) + "; two outputs on one input use one edge";
}

std::string field_value_text(const std::string& field, const ChannelConfig& c) {
  if (field == "mode") return mode_name(c.mode);
  if (field == "input") return input_name(c.input);
  if (field == "trigger") return edge_name(c.trigger);
  if (field == "current") return float_text(c.current);
  char text[24];
  // A double holds every 32-bit integer exactly, so these fields print without rounding.
  std::snprintf(text, sizeof text, "%.0f", numeric_value(field, c));
  return text;
}

const char* field_unit(const std::string& field) {
  const FieldRule* rule = find_rule(field);
  return rule == nullptr ? "" : rule->unit;
}

// Works on a copy and leaves input and trigger as the caller had them.
ChannelConfig setup_record(ChannelConfig config) {
  config.mode = API_MODE_TEST;
  config.pulseWidth = 100000;
  config.current = 0.1f;
  config.pulseDelay = 0;
  config.offTime = 0;
  config.repeat = 0;
  return config;
}

// Comparing the float with == is sound because the reference comes from the same 0.1f constant.
// Input and trigger play no part.
bool is_setup_record(const ChannelConfig& config) {
  const ChannelConfig setup = setup_record(config);
  return config.mode == setup.mode && config.pulseWidth == setup.pulseWidth &&
         config.current == setup.current && config.pulseDelay == 0 && config.offTime == 0 &&
         config.repeat == 0;
}

bool is_setup_assignment(const std::string& assignment) {
  // The whole assignment is folded to lower case, so "Mode=setup" matches here, although
  // apply_channel_assignment refuses that field name.
  return lower_case(assignment) == "mode=setup";
}

// Mode, input and trigger are written as numbers, not names. The current goes through
// float_as_decimal so that 0.1f appears as 0.1 and not as 0.10000000149.
QJsonObject record_json(uint8_t output, const ChannelConfig& c) {
  return {{"output", output},
          {"mode", c.mode},
          {"input", c.input},
          {"trigger", c.trigger},
          {"current", float_as_decimal(c.current)},
          {"pulseWidth", static_cast<qint64>(c.pulseWidth)},
          {"pulseDelay", c.pulseDelay},
          {"offTime", static_cast<qint64>(c.offTime)},
          {"repeat", static_cast<qint64>(c.repeat)}};
}

const char* mode_name(uint8_t mode) {
  // The size test keeps a mode number beyond the list from indexing past its end.
  return mode < kModeNames.size() ? kModeNames[mode].c_str() : "unknown";
}

const char* input_name(uint8_t input) {
  switch (input) {
    case 0: return "none";
    case 1: return "1";
    case 2: return "2";
    default: return "unknown";
  }
}

const char* edge_name(uint8_t trigger) { return trigger != 0 ? "rising" : "falling"; }

std::string float_text(float value) {
  // Plain decimals read best ("20", not "2e+01"); the fewest that give the
  // float back.
  char text[64];
  // For 1.5 the first try gives "2", which reads back as a different float; one decimal gives
  // "1.5", which matches and is returned. The largest float with 12 decimals still fits the
  // buffer.
  for (int decimals = 0; decimals <= 12; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) return text;
  }
  // Reached by values too small for 12 decimals and by NaN, which never equals itself. Nine
  // significant digits identify any finite float.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// Gives the double nearest the short decimal text, where a direct cast would carry the float's
// binary rounding into the output.
double float_as_decimal(float value) { return std::strtod(float_text(value).c_str(), nullptr); }

}  // namespace vantorctl
