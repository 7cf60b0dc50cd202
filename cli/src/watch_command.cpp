// vantorctl watch: the status word and the error queue of a controller, one
// sample per interval, until a signal asks it to stop.
#include <signal.h>
#include <sysexits.h>
#include <time.h>

#include <QJsonArray>
#include <cstdio>

#include "commands.h"
#include "controller.h"
#include "deadline.h"
#include "output.h"
#include "status_message.h"
#include "vantorclient/statuses.h"
#include "vantorlib.h"

namespace vantorctl {

namespace {

// Samples a controller once per interval and prints each sample as text or JSON, until the count
// is reached or SIGINT or SIGTERM sets g_stop. run_watch drives the loop: it opens the controller,
// has take_sample fill a Sample, prints that or the failure, and flushes. Reading the error queue
// also empties it, so entries already read are printed even when a later read fails. The
// connection is kept between samples and opened again only after a failure.
constexpr int kMostEntries = 64;

// Set in the signal handler and read by the loops, hence volatile sig_atomic_t, which a handler
// may write without the loop seeing half a value.
volatile sig_atomic_t g_stop = 0;

void ask_to_stop(int) { g_stop = 1; }

void stop_on_signals() {
  struct sigaction action {};
  action.sa_handler = ask_to_stop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Sleeps until the next sample is due or a signal arrives.
void wait_for(int ms) {
  // 2500 ms becomes 2 s and 500000000 ns. An interrupted nanosleep leaves the remaining time in
  // left, so a signal that does not set g_stop leaves the total wait as it was.
  timespec left{ms / 1000, (ms % 1000) * 1000000L};
  while (g_stop == 0 && nanosleep(&left, &left) != 0) {
  }
}

std::string utc_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm parts{};
  gmtime_r(&now.tv_sec, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                now.tv_nsec / 1000000);
  return text;
}

struct Sample {
  uint16_t word = 0;
  std::vector<uint16_t> errors;
};

// 0, or the status of the read that failed.
uint16_t take_sample(const Controller& c, Sample* s) {
  s->word = api_get_status(c.port());
  if (c.first_generation()) return 0;
  // The bound keeps a queue that refills as fast as it is read from holding up the sample; a count
  // of 0 marks the queue as empty.
  for (int i = 0; i < kMostEntries; ++i) {
    uint16_t code = 0;
    uint8_t count = 0;
    const uint16_t status = api_get_errors(c.port(), &code, &count);
    if (status != 0) return status;
    if (count == 0) break;
    s->errors.push_back(code);
  }
  return 0;
}

void print_sample(const Invocation& in, const Controller& c, const Sample& s) {
  const std::string time = utc_now();
  if (in.json) {
    QJsonArray errors;
    for (uint16_t code : s.errors) errors.append(status_json(code));
    print_json_line({{"address", qtext(c.name())},
                     {"time", qtext(time)},
                     {"statusWord", s.word},
                     {"errors", errors}});
    return;
  }
  out() << time << "  status " << s.word;
  if (s.errors.empty()) out() << "  no errors";
  for (uint16_t code : s.errors) {
    out() << "  " << controller::statusName(code) << " (" << code << ")";
  }
  out() << "\n";
}

void print_failure(const Invocation& in, const Controller& c, int exit_code) {
  if (!in.json) return;
  print_json_line({{"address", qtext(c.name())},
                   {"time", qtext(utc_now())},
                   {"error", failure_json(exit_code)}});
}

}  // namespace

int run_watch(const Invocation& in) {
  stop_on_signals();
  Controller c;
  int exit_code = 0;
  bool open = false;
  for (long taken = 0; g_stop == 0 && (!in.count || taken < *in.count); ++taken) {
    if (taken > 0) wait_for(in.interval_ms);
    if (g_stop != 0) break;
    // Armed after the wait, so that the interval does not use up the time allowed for opening and
    // reading.
    if (in.timeout_ms) arm_deadline(*in.timeout_ms, in.json);
    // A controller that stops answering is opened again at the next sample.
    if (!open) exit_code = c.open(in.target);
    // An open connection implies an exit_code of 0, so a kept connection stays open here and a
    // failed c.open leads to another try.
    open = exit_code == 0;
    Sample s;
    if (open) {
      const uint16_t status = take_sample(c, &s);
      if (status != 0) {
        // The entries read before the failure are off the controller already.
        if (!s.errors.empty()) print_sample(in, c, s);
        exit_code = report_failure("watching " + c.name(), status);
        open = false;
      }
    }
    disarm_deadline();
    if (exit_code == 0) {
      print_sample(in, c, s);
    } else {
      print_failure(in, c, exit_code);
    }
    const std::string problem = flush_output();
    if (!problem.empty()) {
      report("cannot write to standard output: " + problem +
             (s.errors.empty() ? std::string()
                               : "; " + std::to_string(s.errors.size()) +
                                     " error queue entries were taken and lost"));
      return EX_IOERR;
    }
  }
  // The outcome of the last sample: an earlier failure is forgotten once a later sample succeeds.
  return exit_code;
}

}  // namespace vantorctl
