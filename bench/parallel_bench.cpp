// 1, 8 and 32 ports driven at once, one thread per port, each port with a
// connection of its own to the minimal responder (one responder thread per
// connection).  items_per_second is the total of all threads: how the
// transactions per second grow with the ports, for linkwerk's status
// transaction and for the bare socket exchange beside it, interleaved at
// random.  Left to the scheduler: with 32 ports there are 64 busy threads.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_environment.h"
#include "interleaving.h"
#include "status_responder.h"
#include "tkcmdset.h"

namespace {

std::unique_ptr<bench::StatusResponder> g_responder;

void start_responder(const benchmark::State& state) {
  g_responder = std::make_unique<bench::StatusResponder>(state.threads());
}

void connect_ports(const benchmark::State& state) {
  start_responder(state);
  bench::write_tcp_port_setting(g_responder->port());
  for (int port = 0; port < state.threads(); ++port) {
    tkcmdset_connect(static_cast<uint8_t>(port), nullptr, "127.0.0.1");
  }
}

void stop(const benchmark::State& state) {
  for (int port = 0; port < state.threads(); ++port) tkcmdset_shutdown(static_cast<uint8_t>(port));
  g_responder.reset();
}

void ParallelBare(benchmark::State& state) {
  int s = bench::connect_loopback(g_responder->port());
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
    ->Setup(start_responder)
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
