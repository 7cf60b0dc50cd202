// vantorctl errors: the controller's error queue, which reading empties.
#include <QJsonArray>
#include <iostream>

#include "commands.h"
#include "controller.h"
#include "deadline.h"
#include "output.h"
#include "status_message.h"
#include "vantorlib.h"

namespace vantorctl {

namespace {

// The controller queues at most 32 entries; a queue that never ends would
// be a fault, and a fault must not keep a script waiting for ever.
constexpr int kMostEntries = 64;

QJsonObject entry_json(uint16_t code) {
  return {{"code", code}, {"name", qtext(status_name(code))}, {"text", qtext(status_text(code))}};
}

}  // namespace

int run_errors(const Invocation& in) {
  Controller c;
  if (const int code = c.open(in.target)) return code;
  std::vector<uint16_t> codes;
  if (c.first_generation()) {
    report("a first-generation controller keeps no error queue");
  } else {
    for (int i = 0; i < kMostEntries; ++i) {
      uint16_t code = 0;
      uint8_t count = 0;
      const uint16_t status = api_get_errors(c.port(), &code, &count);
      if (status != 0) return report_failure("reading the error queue of " + c.name(), status);
      if (count == 0) break;
      codes.push_back(code);
    }
  }
  disarm_deadline();

  if (in.clear) {
    if (in.json) {
      print_json({{"cleared", static_cast<int>(codes.size())}});
    } else {
      std::cout << "cleared " << codes.size() << (codes.size() == 1 ? " error" : " errors") << "\n";
    }
    return 0;
  }
  if (in.json) {
    QJsonArray list;
    for (uint16_t code : codes) list.append(entry_json(code));
    print_json({{"errors", list}});
    return 0;
  }
  if (codes.empty()) std::cout << "no errors queued\n";
  for (uint16_t code : codes) std::cout << describe_status(code) << "\n";
  return 0;
}

}  // namespace vantorctl
