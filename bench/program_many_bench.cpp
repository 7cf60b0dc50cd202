// vantorctl programming one profile into 1, 8 and 32 simulated controllers
// in one call (--host given once per controller), wall time per call.  The
// controllers are simulators in this process, each on a loopback TCP port
// of its own; vantorctl runs as the separate program it is, one worker
// process per controller.  The second argument is how long each simulated
// controller takes to answer a write or a store of the pulse settings (a
// real one writes them to its memory): at 0 the figure is the bare cost of
// the processes, at 50 ms it is dominated by waiting, as on a real line.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_environment.h"
#include "vantorsim/controller.h"
#include "vantorsim/gen2_model.h"
#include "vantorsim/simulator.h"

extern char** environ;

namespace {

constexpr int kMostControllers = 32;
constexpr uint8_t kSetPulseConfig = 0xAD;
constexpr uint8_t kSavePulseConfig = 0xAF;

std::vector<std::unique_ptr<vantorsim::Simulator>>& simulators() {
  static std::vector<std::unique_ptr<vantorsim::Simulator>> list;
  while (list.size() < kMostControllers) {
    list.push_back(std::make_unique<vantorsim::Simulator>(vantorsim::make_gen2_model({}),
                                                          vantorsim::SimulatorOptions{}));
  }
  return list;
}

const std::string& profile_path() {
  static const std::string path = [] {
    const std::string name = bench::scratch_folder() + "/line.json";
    const std::string output = R"({"mode":0,"input":1,"trigger":1,"current":1.5,)"
                               R"("pulseWidth":100,"pulseDelay":0,"offTime":0,"repeat":0})";
    std::ofstream(name) << "[" << output << "," << output << "]";
    return name;
  }();
  return path;
}

int run_vantorctl(const std::vector<std::string>& words) {
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void answer_writes_after(int ms) {
  for (auto& sim : simulators()) {
    for (uint8_t opcode : {kSetPulseConfig, kSavePulseConfig}) {
      if (ms == 0) {
        sim->controller().clear_fault(opcode);
      } else {
        sim->controller().set_fault(opcode, vantorsim::Fault(vantorsim::FaultKind::LateAnswer, ms));
      }
    }
  }
}

void ProgramMany(benchmark::State& state) {
  answer_writes_after(static_cast<int>(state.range(1)));
  std::vector<std::string> words = {VANTORCTL_PROGRAM};
  for (int i = 0; i < state.range(0); ++i) {
    words.push_back("--host");
    words.push_back("127.0.0.1:" + std::to_string(simulators()[i]->tcp_port()));
  }
  words.push_back("program");
  words.push_back(profile_path());
  for (auto _ : state) {
    if (run_vantorctl(words) != 0) {
      state.SkipWithError("vantorctl failed");
      break;
    }
  }
}
BENCHMARK(ProgramMany)
    ->ArgsProduct({{1, 8, 32}, {0, 50}})
    ->ArgNames({"controllers", "write_ms"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
