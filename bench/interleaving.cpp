/*
 * Extends the command line with the defaults it lacks and hands the result to the benchmark
 * library. The vector holds bare pointers, so the added flags live in static storage.
 */
#include "interleaving.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace bench {
namespace {

bool given(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i) {
    // Compares only the flag's own length, so "--benchmark_repetitions=3" counts as given whatever
    // its value.
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
  }
  return false;
}

}  // namespace

std::vector<char*> interleaved_by_default(int argc, char** argv, int repetitions) {
  // The texts must outlive the benchmark library's reading of them.
  static std::string repetitions_flag;
  // Assigned on every call rather than in the initialiser, so each call's count takes effect; an
  // earlier result's pointer may then go stale.
  repetitions_flag = "--benchmark_repetitions=" + std::to_string(repetitions);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args(argv, argv + argc);
  if (!given(argc, argv, "--benchmark_enable_random_interleaving")) args.push_back(interleave);
  if (!given(argc, argv, "--benchmark_repetitions")) args.push_back(repetitions_flag.data());
  if (!given(argc, argv, "--benchmark_report_aggregates_only")) args.push_back(aggregates);
  args.push_back(nullptr);
  return args;
}

int run_interleaved(int argc, char** argv, int repetitions) {
  std::vector<char*> args = interleaved_by_default(argc, argv, repetitions);
  // Leaves out the closing null: a program name and three added flags give size 5, count 4.
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
