#include "deadline.h"

#include <signal.h>
#include <sys/time.h>
#include <sysexits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace vantorctl {

namespace {

// Written before the alarm is armed: the handler may only write and exit.
char g_message[96];
size_t g_message_length = 0;

void give_up(int) {
  ssize_t written = write(STDERR_FILENO, g_message, g_message_length);
  (void)written;
  _exit(EX_TEMPFAIL);
}

void set_timer(int ms) {
  itimerval timer{};
  timer.it_value.tv_sec = ms / 1000;
  timer.it_value.tv_usec = (ms % 1000) * 1000;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

void arm_deadline(int ms) {
  const int length = std::snprintf(g_message, sizeof g_message,
                                   "vantorctl: gave up after %d ms (--timeout)\n", ms);
  g_message_length = length > 0 ? static_cast<size_t>(length) : 0;
  struct sigaction action {};
  action.sa_handler = give_up;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  set_timer(ms);
}

void disarm_deadline() { set_timer(0); }

}  // namespace vantorctl
