// One time budget: every wait inside it asks how much is left, so a slow
// step leaves less time for the ones after it.  Which waits share one
// budget is the caller's choice.
#pragma once

#include <chrono>

namespace common {

class Deadline {
 public:
  explicit Deadline(int milliseconds) : Deadline(std::chrono::steady_clock::now(), milliseconds) {}
  // A budget that began at `start` rather than now.
  Deadline(std::chrono::steady_clock::time_point start, int milliseconds)
      : end_(start + std::chrono::milliseconds(milliseconds)) {}

  // Milliseconds left, rounded up so that a wait never ends early; 0 once
  // the budget is spent.
  int remaining_ms() const {
    auto left = end_ - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
  }
  bool expired() const { return remaining_ms() == 0; }

 private:
  std::chrono::steady_clock::time_point end_;
};

}  // namespace common
