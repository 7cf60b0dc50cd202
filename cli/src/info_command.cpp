// vantorctl info: what the controller is and how it is.
#include <QJsonArray>

#include "commands.h"
#include "controller.h"
#include "deadline.h"
#include "output.h"
#include "status_message.h"
#include "vantorclient/controller_model.h"
#include "vantorclient/statuses.h"
#include "vantorlib.h"

namespace vantorctl {

namespace {

// name means something only where present is true; run_info prints null or "none" otherwise.
struct LightHead {
  bool present = false;
  std::string name;
};

// The first generation has one light head; the second one per output.
uint16_t read_light_heads(const Controller& c, std::vector<LightHead>* heads) {
  const int count = c.first_generation() ? 1 : 2;
  for (int output = 1; output <= count; ++output) {
    // Declared inside the loop so that each output starts with a cleared buffer and the text of
    // output 1 cannot carry over to output 2.
    char text[API_LIGHT_TEXT2_SIZE + 1] = {};
    const uint16_t status = api_get_light_data2(c.port(), static_cast<uint8_t>(output), text);
    // An output without a light head is an answer, not a failure. It still gets an entry below, so
    // that index i always stands for output i + 1; any other status ends the reading.
    if (status != 0 && !controller::isNoLightHead(status)) return status;
    heads->push_back({status == 0, text});
  }
  return 0;
}

}  // namespace

// Reads everything before printing anything, so a failed read leaves no partial result on standard
// output.
int run_info(const Invocation& in) {
  Controller c;
  if (const int code = c.open(in.target)) return code;
  // One byte more than the library fills, so that a text of full length is
  // still terminated.
  char firmware[API_VERSION_TEXT_SIZE + 1] = {};
  char hardware[API_VERSION_TEXT_SIZE + 1] = {};
  char serial[API_VERSION_TEXT_SIZE + 1] = {};
  uint16_t status = api_get_vantor_version(c.port(), firmware, hardware, serial);
  if (status != 0) return report_failure("reading the versions of " + c.name(), status);
  std::vector<LightHead> heads;
  status = read_light_heads(c, &heads);
  if (status != 0) return report_failure("reading the light heads of " + c.name(), status);
  // A word other than 0 is shown as part of the result and does not change the exit status.
  const uint16_t word = api_get_status(c.port());
  disarm_deadline();

  if (in.json) {
    QJsonArray head_list;
    for (const LightHead& head : heads) {
      // A missing head becomes null instead of being dropped: with a head on output 2 only, the
      // array is [null, "name"].
      head_list.append(head.present ? QJsonValue(qtext(head.name)) : QJsonValue());
    }
    print_json({{"model", controller::modelName(c.generation())},
                {"generation", c.generation()},
                {"firmware", firmware},
                {"hardware", hardware},
                {"serial", serial},
                {"lightHeads", head_list},
                {"statusWord", word}});
    return 0;
  }
  std::vector<Row> rows = {{"model", controller::modelName(c.generation())},
                           {"firmware", firmware},
                           {"hardware", hardware},
                           {"serial", serial}};
  for (size_t i = 0; i < heads.size(); ++i) {
    // A single entry needs no number; two become "light head 1" and "light head 2".
    rows.push_back({heads.size() == 1 ? "light head" : "light head " + std::to_string(i + 1),
                    heads[i].present ? heads[i].name : "none"});
  }
  rows.push_back({"status", std::to_string(word)});
  print_rows(rows);
  return 0;
}

}  // namespace vantorctl
