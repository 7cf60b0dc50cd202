// Counts the heap allocations made by the calling thread.  The simulator
// serving the benchmark runs in other threads of the same process and may
// allocate as it likes; only the caller's side is the library's.
#pragma once

#include <cstdint>

namespace bench {

uint64_t thread_allocations();

}  // namespace bench
