// Where a benchmark's client and its responder run.  On one CPU the
// library's own cost shows; on two the wake-up across CPUs hides it; left to
// the scheduler the figure swings with where the responder happens to wake.
// Threads inherit the CPUs of the thread that creates them, so a responder
// is started while the client's thread sits on the responder's CPU.
#pragma once

#include <sched.h>

namespace bench {

struct CpuPair {
  int client = -1;
  int responder = -1;
};

// One or two CPUs out of those the process may use (the highest, away from
// where the system tends to take its interrupts).  False when there are
// fewer than `count`.
bool choose_cpus(int count, CpuPair* cpus);

// Pins the calling thread for the object's life and then puts its old CPUs
// back.
class PinnedThread {
 public:
  explicit PinnedThread(int cpu);
  ~PinnedThread();
  PinnedThread(const PinnedThread&) = delete;
  PinnedThread& operator=(const PinnedThread&) = delete;

  void move_to(int cpu);

 private:
  cpu_set_t previous_;
};

}  // namespace bench
