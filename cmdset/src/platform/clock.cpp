/*
 * Reads CLOCK_MONOTONIC in whole milliseconds and sleeps for a given number of them.
 */
#include "platform/clock.h"

#include <time.h>

#include <cerrno>

namespace linkwerk::platform {

int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

void sleep_ms(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>((milliseconds % 1000) * 1000000)};
  // nanosleep stores the unslept time in left, so a signal does not restart the full wait.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace linkwerk::platform
