// What the port lock costs a client.  A process pays for it at the first
// command it sends to a controller, where it finds the controller's lock
// file and joins (or makes) the lock; every later command takes and gives
// back the lock without a system call.  FirstCommand reconnects its port
// to one of two controllers in turn, so that every command is the first on
// its controller, as in a fresh process; LaterCommand reconnects to the
// same controller, whose lock the port keeps.  Their difference is the
// first-use cost.  The lock folder is on a tmpfs (/dev/shm, as a runtime
// folder is) or on the disk (/var/tmp, as the home-folder fallback is).
//
// The two run interleaved, so that both meet the same load.
//
//   build/default/bin/bench_lock
#include <stdlib.h>
#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_environment.h"
#include "interleaving.h"
#include "tkcmdset.h"
#include "vantorsim/gen2_model.h"
#include "vantorsim/simulator.h"

namespace {

const char* lock_base(bool on_disk) { return on_disk ? "/var/tmp" : "/dev/shm"; }

// A fresh lock folder per run, so no earlier run's file is found.
std::string fresh_lock_folder(bool on_disk) {
  std::string pattern = std::string(lock_base(on_disk)) + "/bench-lock-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

void remove_lock_folder(const std::string& folder) {
  std::string command = "rm -rf '" + folder + "'";
  if (!folder.empty() && std::system(command.c_str()) != 0) std::perror("rm");
}

std::unique_ptr<vantorsim::Simulator> start_controller() {
  return std::make_unique<vantorsim::Simulator>(vantorsim::make_gen2_model(),
                                                vantorsim::SimulatorOptions());
}

void run(benchmark::State& state, bool alternate) {
  static const auto first = start_controller();
  static const auto second = start_controller();
  bench::scratch_folder();  // points every folder there; the lock folder moves on
  const std::string folder = fresh_lock_folder(state.range(0) != 0);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  bool use_second = false;
  for (auto _ : state) {
    state.PauseTiming();
    use_second = alternate && !use_second;
    bench::write_tcp_port_setting(use_second ? second->tcp_port() : first->tcp_port());
    state.ResumeTiming();
    uint16_t word = 0;
    uint16_t status = tkcmdset_connect(0, nullptr, "127.0.0.1");
    if (status == 0) status = tkcmdset_status(0, &word);
    if (status != 0) {
      char problem[512];
      tkcmdset_get_folder_problem(TKCMDSET_LOCK_FOLDER, problem, sizeof problem);
      state.SkipWithError(("status " + std::to_string(status) + " " + problem).c_str());
      break;
    }
  }
  tkcmdset_shutdown(0);
  remove_lock_folder(folder);
}

void FirstCommand(benchmark::State& state) { run(state, true); }
void LaterCommand(benchmark::State& state) { run(state, false); }

BENCHMARK(FirstCommand)->ArgName("disk")->Arg(0)->Arg(1)->Iterations(300)->UseRealTime();
BENCHMARK(LaterCommand)->ArgName("disk")->Arg(0)->Arg(1)->Iterations(300)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::run_interleaved(argc, argv, 10); }
