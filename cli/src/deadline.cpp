/*
 * Bounds a command's run time with a one-shot real-time timer whose SIGALRM handler writes
 * prepared texts and ends the process. The texts and their lengths are globals, because a handler
 * takes no arguments of its own and must not format anything.
 */
#include "deadline.h"

#include <signal.h>
#include <sys/time.h>
#include <sysexits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "output.h"

namespace vantorctl {

namespace {

// Written before the alarm is armed: the handler may only write and exit.
char g_message[96];
size_t g_message_length = 0;
char g_document[192];
size_t g_document_length = 0;

void give_up(int) {
  ssize_t written = write(STDERR_FILENO, g_message, g_message_length);
  if (g_document_length > 0) written = write(STDOUT_FILENO, g_document, g_document_length);
  (void)written;
  // _exit skips the stdio flush and exit handlers, which are not safe inside a signal handler.
  _exit(EX_TEMPFAIL);
}

// snprintf returns the length the text needed, even if it was cut, so each buffer must stay larger
// than its longest text.
size_t length_of(int printed) { return printed > 0 ? static_cast<size_t>(printed) : 0; }

void set_timer(int ms) {
  // The zeroed interval makes the timer fire once; 0 ms stops it.
  itimerval timer{};
  timer.it_value.tv_sec = ms / 1000;
  timer.it_value.tv_usec = (ms % 1000) * 1000;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

void arm_deadline(int ms, bool json) {
  g_message_length = length_of(std::snprintf(g_message, sizeof g_message,
                                             "vantorctl: gave up after %d ms (--timeout)\n", ms));
  g_document_length = 0;
  if (json) {
    g_document_length = length_of(std::snprintf(
        g_document, sizeof g_document,
        "{\"error\":{\"exitStatus\":%d,\"message\":\"gave up after %d ms (--timeout)\"},"
        "\"schemaVersion\":%d}\n",
        EX_TEMPFAIL, ms, kSchemaVersion));
  }
  struct sigaction action {};
  action.sa_handler = give_up;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  set_timer(ms);
}

void disarm_deadline() { set_timer(0); }

}  // namespace vantorctl
