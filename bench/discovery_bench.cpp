// The network search inside namespaces this benchmark makes: a "near"
// namespace where the search runs, joined to a "far" one by one veth pair
// per adapter, with the simulator program answering discovery on every far
// end.  All adapters are asked at once, and each is listened to until one
// second after its last answer, so a search takes about that second however
// many adapters there are; past_quiet_ms says how much more it takes.  Nothing leaves the
// namespaces; without root or the ip command the benchmark skips and says
// why.
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "netns_fixture.h"
#include "vantorlib.h"

namespace {

std::string subnet(int adapter) { return "192.168." + std::to_string(80 + adapter) + "."; }

// The namespaces, the adapters and a controller behind each one.
class SearchedNetwork {
 public:
  // An empty text when everything is up, else why not.
  std::string create(int adapters) {
    std::string why = namespaces_.create(subnet(0) + "1/24", subnet(0) + "2/24");
    if (!why.empty()) return why;
    links_ = namespaces_.near_link();
    for (int i = 1; i < adapters; ++i) {
      const std::string near_link = namespaces_.add_link(subnet(i) + "1/24", subnet(i) + "2/24");
      if (near_link.empty())
        return "cannot add adapter " + std::to_string(i) + " to the namespaces";
      links_ += "," + near_link;
    }
    for (int i = 0; i < adapters; ++i) {
      pid_t controller =
          apitest::start_discovery_simulator(namespaces_.far(), VANTORSIM_PROGRAM, subnet(i) + "2");
      if (controller < 0) return "the simulator did not start in the far namespace";
      controllers_.push_back(controller);
    }
    return "";
  }

  ~SearchedNetwork() {
    for (pid_t controller : controllers_) {
      kill(controller, SIGKILL);
      apitest::wait_child(controller);
    }
  }

  const std::string& near() const { return namespaces_.near(); }
  // The near ends, as the search's confinement lists them.
  const std::string& links() const { return links_; }

 private:
  apitest::NetnsPair namespaces_;
  std::string links_;
  std::vector<pid_t> controllers_;
};

// Moves the calling thread into a network namespace and back out again.
class InNamespace {
 public:
  explicit InNamespace(const std::string& name) {
    home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    entered_ = home_ >= 0 && apitest::enter_namespace(name);
  }
  ~InNamespace() {
    if (home_ < 0) return;
    setns(home_, CLONE_NEWNET);
    close(home_);
  }
  bool entered() const { return entered_; }

 private:
  int home_ = -1;
  bool entered_ = false;
};

void Discovery(benchmark::State& state) {
  const int adapters = static_cast<int>(state.range(0));
  SearchedNetwork network;
  const std::string why = network.create(adapters);
  if (!why.empty()) {
    state.SkipWithError(("skipped: " + why).c_str());
    return;
  }
  InNamespace inside(network.near());
  if (!inside.entered()) {
    state.SkipWithError("skipped: cannot enter the near namespace");
    return;
  }
  setenv("VANTOR_DISCOVERY_INTERFACES", network.links().c_str(), 1);
  uint32_t addresses[32];
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    uint16_t count = 0;
    if (api_get_vantor_addrs(addresses, 32, &count) != 0 || count != adapters) {
      state.SkipWithError("the search did not find every controller");
      break;
    }
  }
  const double search_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  setenv("VANTOR_DISCOVERY_INTERFACES", "none", 1);
  state.counters["past_quiet_ms"] = search_ms - 1000.0;
}

}  // namespace

// A search takes seconds: three are enough to see its spread.
BENCHMARK(Discovery)
    ->ArgName("adapters")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
