// vantorctl get and set: one output's settings by field name.
#include <sysexits.h>

#include <QJsonArray>
#include <algorithm>
#include <iostream>

#include "channel_fields.h"
#include "channel_limits.h"
#include "channel_write.h"
#include "commands.h"
#include "controller.h"
#include "deadline.h"
#include "output.h"
#include "status_message.h"

namespace vantorctl {

namespace {

// run_get collects these for every requested output before it prints, so a failed read leaves no
// partial listing.
struct OutputReading {
  uint8_t output = 0;
  ChannelConfig config{};
  ChannelLimits limits;
};

// A missing limit becomes JSON null. Being no template, this overload wins for float, which must
// pass through float_as_decimal to keep its short decimal form.
QJsonValue optional_json(const std::optional<float>& value) {
  return value ? QJsonValue(float_as_decimal(*value)) : QJsonValue();
}
template <typename T>
QJsonValue optional_json(const std::optional<T>& value) {
  // The cast to qint64 selects one QJsonValue constructor; an unsigned 32-bit value would
  // otherwise be ambiguous between several.
  return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue();
}

QJsonObject channel_json(const OutputReading& r) {
  QJsonObject object = record_json(r.output, r.config);
  object.insert("limits", QJsonObject{{"maxCurrent", optional_json(r.limits.max_current)},
                                      {"maxWidth", optional_json(r.limits.max_width)},
                                      {"maxRate", optional_json(r.limits.max_rate)}});
  return object;
}

// A limit without a value prints as "unknown", so it can't be mistaken for a limit of zero.
template <typename T>
std::string figure_text(const std::optional<T>& value, const std::string& unit) {
  if (!value) return "unknown";
  if constexpr (std::is_same_v<T, float>) return float_text(*value) + " " + unit;
  return std::to_string(*value) + " " + unit;
}

void print_channel(const OutputReading& r, bool stored_default) {
  out() << "output " << int{r.output} << (stored_default ? " (stored default)" : "") << "\n";
  std::vector<Row> rows;
  for (const std::string& field : channel_field_names()) {
    const std::string unit = field_unit(field);
    rows.push_back({field, field_value_text(field, r.config) + (unit.empty() ? "" : " " + unit)});
  }
  // The current limit is shown for the configured width and the width limit for the configured
  // current, because each holds only together with the other setting. With a width of 100 the row
  // ends in "for 100 µs".
  const std::string width = std::to_string(r.config.pulseWidth) + " µs";
  const std::string current = float_text(r.config.current) + " A";
  rows.push_back({"maxCurrent", figure_text(r.limits.max_current, "A") + " for " + width});
  rows.push_back({"maxWidth", figure_text(r.limits.max_width, "µs") + " for " + current});
  rows.push_back({"maxRate", figure_text(r.limits.max_rate, "Hz")});
  print_rows(rows, 2);
}

// Records which fields were named on the command line, not whether their values differ from
// before. mode=setup is reported as the field "mode", so it sets none of these flags although it
// replaces width and current.
struct Changes {
  bool width = false;
  bool current = false;
  bool trigger = false;  // input or edge
};

// 0 with an empty refusal when config may be written to output, 0 with the
// refusal when not, or the status of a read that failed.
uint16_t check_new_settings(const Controller& c, uint8_t output, const ChannelConfig& config,
                            const Changes& changed, std::string* refusal) {
  // As in the desktop program, moving an output's input or edge is what
  // must keep the edges of one input in step.
  if (changed.trigger) {
    ChannelConfig other{};
    // Outputs are numbered 1 and 2, so 3 - output gives the other one: 1 becomes 2 and 2 becomes
    // 1. Any other number would break this.
    const uint8_t other_output = static_cast<uint8_t>(3 - output);
    const uint16_t status =
        api_get_channel_config(c.port(), other_output, API_CONFIG_ACTIVE, &other);
    if (status != 0) return status;
    *refusal = edge_conflict(output, config, other);
    // The status stays 0 here because the check itself worked; the caller must look at the refusal
    // too. An edge conflict is reported before any limit is examined.
    if (!refusal->empty()) return 0;
  }
  // The flag is true only when pulseWidth was given without current. pulseWidth=200 alone passes
  // true; with current=2 beside it, false.
  return check_channel_limits(c.port(), output, config, changed.width && !changed.current, refusal);
}

}  // namespace

int run_get(const Invocation& in) {
  Controller c;
  if (const int code = c.open(in.target)) return code;
  const uint8_t which = in.use_default ? API_CONFIG_DEFAULT : API_CONFIG_ACTIVE;
  std::vector<OutputReading> readings;
  for (uint8_t output = 1; output <= 2; ++output) {
    // Without an output argument both outputs are read; with one, the other is skipped.
    if (in.output && *in.output != output) continue;
    OutputReading r;
    r.output = output;
    const std::string where = " of output " + std::to_string(output);
    uint16_t status = api_get_channel_config(c.port(), output, which, &r.config);
    if (status != 0) return report_failure("reading the settings" + where, status);
    status = read_channel_limits(c.port(), output, r.config, &r.limits);
    if (status != 0) return report_failure("reading the limits" + where, status);
    readings.push_back(r);
  }
  // No controller call follows this point; what remains is printing from the collected readings.
  disarm_deadline();

  if (in.json) {
    QJsonArray outputs;
    for (const OutputReading& r : readings) outputs.append(channel_json(r));
    print_json({{"config", in.use_default ? "default" : "active"}, {"outputs", outputs}});
    return 0;
  }
  for (size_t i = 0; i < readings.size(); ++i) {
    if (i > 0) out() << "\n";
    print_channel(readings[i], in.use_default);
  }
  return 0;
}

// Setup writes figures of its own; a value given beside it would be lost.
std::string setup_conflict(const std::vector<std::string>& assignments) {
  const bool setup = std::any_of(assignments.begin(), assignments.end(), is_setup_assignment);
  if (!setup) return "";
  for (const std::string& assignment : assignments) {
    const std::string field = assignment.substr(0, assignment.find('='));
    // setup_record leaves input and trigger as they were, so values given for them survive beside
    // mode=setup. With "mode=setup current=2" the message names current.
    if (field != "mode" && field != "input" && field != "trigger") {
      return "mode=setup sets current, pulseWidth, pulseDelay, offTime and repeat itself; "
             "it takes no " +
             field;
    }
  }
  return "";
}

// The assignments are applied twice: first to a zeroed probe, before a connection exists, then to
// the settings read from the controller. The second pass lets fields that were not named keep
// their present values.
int run_set(const Invocation& in) {
  // Every assignment must make sense, and lie within its field's range,
  // before the controller is asked.
  ChannelConfig probe{};
  std::string field;
  for (const std::string& assignment : in.arguments) {
    const std::string problem = apply_channel_assignment(assignment, &probe, &field);
    if (!problem.empty()) {
      report(problem);
      return EX_USAGE;
    }
  }
  // This runs after the loop above, so each assignment is known to contain '=' and a known field
  // name.
  const std::string conflict = setup_conflict(in.arguments);
  if (!conflict.empty()) {
    report(conflict);
    return EX_USAGE;
  }

  Controller c;
  if (const int code = c.open(in.target)) return code;
  // The output is dereferenced without a test, so the caller must have made sure that one was
  // given.
  const uint8_t output = *in.output;
  const std::string where = " of output " + std::to_string(output);
  ChannelConfig config{};
  uint16_t status = api_get_channel_config(c.port(), output, API_CONFIG_ACTIVE, &config);
  if (status != 0) return report_failure("reading the settings" + where, status);

  Changes changed;
  for (const std::string& assignment : in.arguments) {
    // The answer can be ignored: whether an assignment is accepted depends on its text alone, and
    // the same texts have already passed on the probe.
    apply_channel_assignment(assignment, &config, &field);
    // The flags accumulate with |=, so "pulseWidth=200 repeat=0" still has width set after repeat
    // is handled.
    changed.width |= field == "pulseWidth";
    changed.current |= field == "current";
    changed.trigger |= field == "input" || field == "trigger";
  }
  std::string refusal;
  status = check_new_settings(c, output, config, changed, &refusal);
  // A failed read is reported with the controller's status, while a refusal below is a usage
  // error. Both leave before the write.
  if (status != 0) return report_failure("checking the new settings" + where, status);
  if (!refusal.empty()) {
    report(refusal + "; nothing was written");
    return EX_USAGE;
  }
  // The whole record is handed over, including the fields that were read and not changed.
  return write_and_read_back(c, in, {{output, config}}, in.save);
}

}  // namespace vantorctl
