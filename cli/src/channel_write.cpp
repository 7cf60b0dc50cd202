/*
 * Carries settings to the controller and tells what it kept of them. write_and_read_back writes
 * all outputs, then reads each one back and turns the differences into messages, JSON and the exit
 * status; a dry run prints the settings and writes nothing. write_channel handles a single output
 * and leaves the sequence of storage writes to controller::writeChannelStorages, which calls back
 * for them.
 */
#include "channel_write.h"

#include <QJsonArray>

#include "channel_fields.h"
#include "channel_readback.h"
#include "deadline.h"
#include "output.h"
#include "status_message.h"
#include "vantorclient/channel_write.h"

namespace vantorctl {

namespace {

void print_dry_run(const Invocation& in, const std::vector<OutputSettings>& outputs,
                   bool store_default) {
  if (in.json) {
    QJsonArray list;
    for (const OutputSettings& o : outputs) list.append(record_json(o.output, o.config));
    print_json({{"dryRun", true}, {"storeDefault", store_default}, {"outputs", list}});
    return;
  }
  for (const OutputSettings& o : outputs) {
    // Widened to int because a stream prints a uint8_t as a character, not as a number.
    out() << "would write output " << int{o.output}
          << (store_default ? " (active and stored default)" : " (active)") << ":";
    for (const std::string& field : channel_field_names()) {
      out() << " " << field << "=" << field_value_text(field, o.config);
    }
    out() << "\n";
  }
}

// What a write with these storage flags does, for the message of its failure.
std::string write_step(uint8_t which) {
  if (which == (API_CONFIG_ACTIVE | API_CONFIG_DEFAULT)) return "writing and storing the settings";
  return which == API_CONFIG_ACTIVE ? "writing the settings" : "storing the default settings";
}

QJsonArray adjustments_json(const std::vector<Adjustment>& list) {
  QJsonArray array;
  for (const Adjustment& a : list) {
    array.append(QJsonObject{{"output", a.output},
                             {"field", qtext(a.field)},
                             {"asked", qtext(a.asked)},
                             {"kept", qtext(a.kept)}});
  }
  return array;
}

}  // namespace

uint16_t write_channel(const Controller& c, uint8_t output, const ChannelConfig& config,
                       bool store_default, std::string* step) {
  // Sets *step ahead of the call, so that after a failure it names the write tried last.
  const auto write = [&](uint8_t which) {
    *step = write_step(which) + " of output " + std::to_string(output);
    return api_set_channel_config(c.port(), output, which, &config);
  };
  return controller::writeChannelStorages(c.generation(), store_default, write);
}

int write_and_read_back(const Controller& c, const Invocation& in,
                        const std::vector<OutputSettings>& outputs, bool store_default) {
  if (in.dry_run) {
    // Nothing more is asked of the controller, so the deadline need not cover the printing.
    disarm_deadline();
    print_dry_run(in, outputs, store_default);
    return 0;
  }
  // The first failure ends the command: outputs written before it are not set back, and later ones
  // are not written.
  for (const OutputSettings& o : outputs) {
    std::string step;
    const uint16_t status = write_channel(c, o.output, o.config, store_default, &step);
    if (status != 0) return report_failure(step, status);
  }
  std::vector<Adjustment> differences;
  QJsonArray kept_list;
  // Starts only after the last write, so that an effect of one output's settings on another shows
  // up here as well.
  for (const OutputSettings& o : outputs) {
    ChannelConfig kept{};
    const uint16_t status = api_get_channel_config(c.port(), o.output, API_CONFIG_ACTIVE, &kept);
    if (status != 0) {
      return report_failure("reading back the settings of output " + std::to_string(o.output),
                            status);
    }
    for (const Adjustment& a : adjustments(o.output, o.config, kept)) differences.push_back(a);
    kept_list.append(record_json(o.output, kept));
  }
  disarm_deadline();
  for (const Adjustment& a : differences) {
    report(adjustment_text(a));
  }
  if (in.json) print_json({{"outputs", kept_list}, {"adjusted", adjustments_json(differences)}});
  // --accept-adjusted changes the exit status alone; the differences are reported either way.
  return differences.empty() || in.accept_adjusted ? 0 : kExitAdjusted;
}

}  // namespace vantorctl
