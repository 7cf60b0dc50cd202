// vantorctl errors: the controller's error queue, which reading empties.
#include <sysexits.h>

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

// Reading takes the entries off the controller for good, so they are read
// only where they can be handed on, and a write that fails afterwards says
// how many are gone.
int hand_on_entries(const Controller& c, size_t count) {
  const std::string problem = flush_output();
  if (problem.empty()) return 0;
  std::string lost;
  if (count > 0) {
    lost = "; " + std::to_string(count) + (count == 1 ? " entry was" : " entries were") +
           " taken off the error queue of " + c.name() +
           " and lost (the controller cannot put them back)";
  }
  report("cannot write to standard output: " + problem + lost);
  return EX_IOERR;
}

QJsonArray entries_json(const std::vector<uint16_t>& codes) {
  QJsonArray list;
  for (uint16_t code : codes) list.append(status_json(code));
  return list;
}

void print_entries(const Invocation& in, const std::vector<uint16_t>& codes) {
  if (in.clear) {
    if (in.json) {
      print_json({{"cleared", static_cast<int>(codes.size())}});
    } else {
      out() << "cleared " << codes.size() << (codes.size() == 1 ? " error" : " errors") << "\n";
    }
    return;
  }
  if (in.json) {
    print_json({{"errors", entries_json(codes)}});
    return;
  }
  if (codes.empty()) out() << "no errors queued\n";
  for (uint16_t code : codes) out() << describe_status(code) << "\n";
}

// A read that fails part way has taken the entries before it off the
// controller already: they go out with the failure rather than vanish.
int fail_after_entries(const Invocation& in, const Controller& c,
                       const std::vector<uint16_t>& codes, uint16_t status) {
  const int exit_code = report_failure("reading the error queue of " + c.name(), status);
  if (in.clear || codes.empty()) return exit_code;
  if (in.json) {
    print_json({{"errors", entries_json(codes)}, {"error", failure_json(exit_code)}});
  } else {
    print_entries(in, codes);
  }
  return exit_code;
}

}  // namespace

int run_errors(const Invocation& in) {
  if (stdout_closed() && !in.clear) {
    report("standard output is closed; the error queue was left as it is");
    return EX_IOERR;
  }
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
      if (status != 0) return fail_after_entries(in, c, codes, status);
      if (count == 0) break;
      codes.push_back(code);
    }
  }
  disarm_deadline();
  print_entries(in, codes);
  return in.clear ? 0 : hand_on_entries(c, codes.size());
}

}  // namespace vantorctl
