#include "common/clock.h"

#include <cerrno>

namespace common {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

}  // namespace

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * kNanosecondsPerSecond + now.tv_nsec;
}

timespec monotonic_after(int64_t timeout_ms) {
  if (timeout_ms < 0) timeout_ms = 0;
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  const int64_t nanoseconds = end.tv_nsec + timeout_ms % 1000 * 1000000;
  end.tv_sec += static_cast<time_t>(timeout_ms / 1000 + nanoseconds / kNanosecondsPerSecond);
  end.tv_nsec = static_cast<long>(nanoseconds % kNanosecondsPerSecond);
  return end;
}

// An end time rather than a length: an interrupted sleep goes on to the
// same moment instead of starting over.
void sleep_ms(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  const timespec end = monotonic_after(milliseconds);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
  }
}

}  // namespace common
