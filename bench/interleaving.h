// Benchmarks that set two things side by side run them interleaved at
// random, repeated often enough that both meet the same load on a shared
// machine; one after the other, a change in the load would show as a
// difference between them.
#pragma once

#include <vector>

namespace bench {

// argv with random interleaving, `repetitions` repetitions and only their
// aggregates reported, each unless the command line sets it already.  The
// result ends with a null entry, as argv does; pass size() - 1 as argc.
std::vector<char*> interleaved_by_default(int argc, char** argv, int repetitions);

// The registered benchmarks run with interleaved_by_default's arguments; the
// exit status for main.
int run_interleaved(int argc, char** argv, int repetitions);

}  // namespace bench
