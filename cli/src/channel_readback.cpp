/*
 * Finds where the settings read back from an output differ from those sent, and words each
 * difference. adjustments walks the field names in their reading order, lets matters drop those
 * without meaning for the modes at hand and compares the rest; adjustment_text makes a sentence of
 * one entry.
 */
#include "channel_readback.h"

#include "channel_fields.h"

namespace vantorctl {

namespace {

bool matters(const std::string& field, const ChannelConfig& asked, const ChannelConfig& kept) {
  if (is_setup_record(asked)) {
    // Setup is reported back as continuous (or, by the first generation,
    // test) mode without a trigger input.
    if (field == "mode") return kept.mode != API_MODE_CONTINUOUS && kept.mode != API_MODE_TEST;
    return field != "input" && field != "trigger" && field != "repeat" && field != "offTime";
  }
  if (field == "trigger") return asked.input != 0 && kept.input != 0;
  if (field == "repeat" || field == "offTime") {
    // A train on either side is enough: a pulse kept as a train has to show its repeat count too.
    return asked.mode == API_MODE_TRAIN || kept.mode == API_MODE_TRAIN;
  }
  return true;
}

}  // namespace

std::vector<Adjustment> adjustments(uint8_t output, const ChannelConfig& asked,
                                    const ChannelConfig& kept) {
  std::vector<Adjustment> list;
  for (const std::string& field : channel_field_names()) {
    if (!matters(field, asked, kept)) continue;
    const std::string asked_text = field_value_text(field, asked);
    const std::string kept_text = field_value_text(field, kept);
    // Compared as the texts shown to the user, so that a reported difference has two different
    // values to print.
    if (asked_text != kept_text) list.push_back({output, field, asked_text, kept_text});
  }
  return list;
}

std::string adjustment_text(const Adjustment& a) {
  const std::string unit = field_unit(a.field);
  const std::string suffix = unit.empty() ? "" : " " + unit;
  return "output " + std::to_string(a.output) + " keeps " + a.field + "=" + a.kept + suffix +
         " where " + a.field + "=" + a.asked + suffix + " was asked";
}

}  // namespace vantorctl
