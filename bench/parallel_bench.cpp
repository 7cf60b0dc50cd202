// 1, 8 and 32 ports driven at once, one thread per port, each port with a
// connection of its own to a minimal responder of its own: the port lock
// orders the commands to one controller, so ports that are to run in
// parallel must reach different controllers.  items_per_second is the total
// of all threads: how the transactions per second grow with the ports, for
// linkwerk's status transaction and for the bare socket exchange beside it,
// interleaved at random.  Left to the scheduler: with 32 ports there are 64
// busy threads.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_environment.h"
#include "interleaving.h"
#include "status_responder.h"
#include "tkcmdset.h"

namespace {

std::vector<std::unique_ptr<bench::StatusResponder>> g_responders;

void start_responders(const benchmark::State& state) {
  for (int port = 0; port < state.threads(); ++port) {
    g_responders.push_back(std::make_unique<bench::StatusResponder>());
  }
}

void connect_ports(const benchmark::State& state) {
  start_responders(state);
  for (int port = 0; port < state.threads(); ++port) {
    const std::string host = "127.0.0.1:" + std::to_string(g_responders[port]->port());
    tkcmdset_connect(static_cast<uint8_t>(port), nullptr, host.c_str());
  }
}

void stop(const benchmark::State& state) {
  for (int port = 0; port < state.threads(); ++port) tkcmdset_shutdown(static_cast<uint8_t>(port));
  g_responders.clear();
}

void ParallelBare(benchmark::State& state) {
  int s = bench::connect_loopback(g_responders[state.thread_index()]->port());
  for (auto _ : state) {
    if (!bench::exchange_status(s)) {
      state.SkipWithError("exchange failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  close(s);
}

void ParallelStatus(benchmark::State& state) {
  const uint8_t port = static_cast<uint8_t>(state.thread_index());
  uint16_t word = 0;
  for (auto _ : state) {
    if (tkcmdset_status(port, &word) != 0) {
      state.SkipWithError("status failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ParallelBare)
    ->Setup(start_responders)
    ->Teardown(stop)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(8)
    ->Threads(32);
BENCHMARK(ParallelStatus)
    ->Setup(connect_ports)
    ->Teardown(stop)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(8)
    ->Threads(32);

}  // namespace

int main(int argc, char** argv) {
  bench::scratch_folder();
  return bench::run_interleaved(argc, argv, 5);
}
