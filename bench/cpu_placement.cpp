/*
 * Picks CPUs from an affinity mask cached on first use, and pins threads to one CPU at a time.
 */
#include "cpu_placement.h"

#include <pthread.h>

namespace bench {
namespace {

// The process's CPUs as they were before any benchmark pinned a thread.
const cpu_set_t& process_cpus() {
  static const cpu_set_t cpus = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return set;
  }();
  return cpus;
}

}  // namespace

bool choose_cpus(int count, CpuPair* cpus) {
  const cpu_set_t& allowed = process_cpus();
  int found[2] = {-1, -1};
  int taken = 0;
  // Scans downwards: with CPUs 0 to 3 allowed and a count of 2, the client gets 3 and the
  // responder 2. found has room for two.
  for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && taken < count; --cpu) {
    if (CPU_ISSET(cpu, &allowed)) found[taken++] = cpu;
  }
  if (taken < count) return false;
  cpus->client = found[0];
  cpus->responder = count == 1 ? found[0] : found[1];
  return true;
}

PinnedThread::PinnedThread(int cpu) {
  // Caches the mask before move_to narrows this thread's; otherwise a later choose_cpus could see
  // one CPU.
  process_cpus();
  pthread_getaffinity_np(pthread_self(), sizeof previous_, &previous_);
  move_to(cpu);
}

PinnedThread::~PinnedThread() {
  pthread_setaffinity_np(pthread_self(), sizeof previous_, &previous_);
}

void PinnedThread::move_to(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

}  // namespace bench
