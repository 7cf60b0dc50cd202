// What linkwerk's exported hid_* functions add to a call: each hands it on to
// the shared hidapi.  hid_error(NULL) is hidapi's cheapest call, so the
// difference between the two cases is the hand-over alone.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <hidapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

decltype(&::hid_error) hidapis_own_error() {
  void* hidapi = dlopen("libhidapi-hidraw.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (hidapi == nullptr) {
    std::fprintf(stderr, "the shared hidapi is not loaded\n");
    std::exit(1);
  }
  return reinterpret_cast<decltype(&::hid_error)>(dlsym(hidapi, "hid_error"));
}

void BM_HidapiDirectly(benchmark::State& state) {
  static const auto error = hidapis_own_error();
  for (auto _ : state) benchmark::DoNotOptimize(error(nullptr));
}
BENCHMARK(BM_HidapiDirectly);

void BM_ThroughLinkwerk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(hid_error(nullptr));
}
BENCHMARK(BM_ThroughLinkwerk);

}  // namespace

BENCHMARK_MAIN();
