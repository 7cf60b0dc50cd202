// One status transaction against its floor, over both transports, on one
// CPU and on two:
//   Tcp: tkcmdset_status against a bare socket exchange of the same bytes,
//        both talking to the same minimal responder thread;
//   Usb: tkcmdset_status against a bare hid_write + hid_read_timeout of the
//        same reports, both talking to the same simulated device.
// Time is wall time, CPU is the client thread's own CPU time; the runs are
// interleaved at random and the table at the end sets each pair's medians
// side by side.  allocs_per_op counts the client
// thread's heap allocations, for linkwerk and for kadrelwire (Gen1*).
// LockPair is what the former port lock alone cost.
//
// --fixed-iterations=N runs every benchmark exactly N times, for counting
// system calls (bench/count_syscalls, which asks for one repetition).
#include <fcntl.h>
#include <hidapi.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>
#include <string>

#include "alloc_counter.h"
#include "bench_environment.h"
#include "cpu_placement.h"
#include "interleaving.h"
#include "kdx8.h"
#include "status_responder.h"
#include "tkcmdset.h"
#include "vantorsim/gen1_model.h"
#include "vantorsim/gen2_model.h"
#include "vantorsim/simulator.h"

namespace {

constexpr const char* kProduct = "Orv Vantor 58 Controller";
constexpr size_t kReportSize = 121;
constexpr int kTimeoutMs = 4000;
// A USB port number is the device's place in the list; there is one device.
constexpr uint8_t kUsbPort = 0;
constexpr uint8_t kTcpPort = 1;

void report_allocations(benchmark::State& state, uint64_t before) {
  state.counters["allocs_per_op"] =
      benchmark::Counter(static_cast<double>(bench::thread_allocations() - before),
                         benchmark::Counter::kAvgIterations);
}

// Pins the client as the benchmark's argument says; the responder is made
// by `start` while the thread sits on the responder's CPU.
template <class Responder, class Start>
bool place(benchmark::State& state, Start start, std::unique_ptr<Responder>* responder,
           std::unique_ptr<bench::PinnedThread>* pin) {
  bench::CpuPair cpus;
  if (!bench::choose_cpus(static_cast<int>(state.range(0)), &cpus)) {
    state.SkipWithError("not enough CPUs for this placement");
    return false;
  }
  *pin = std::make_unique<bench::PinnedThread>(cpus.responder);
  *responder = start();
  (*pin)->move_to(cpus.client);
  return true;
}

std::unique_ptr<bench::StatusResponder> start_responder() {
  return std::make_unique<bench::StatusResponder>();
}

std::unique_ptr<vantorsim::Simulator> start_usb_simulator() {
  vantorsim::SimulatorOptions options;
  options.usb = true;
  options.usb_directory = bench::scratch_folder();
  return std::make_unique<vantorsim::Simulator>(vantorsim::make_gen2_model(), options);
}

// The timed loop of a status command on an open port, with its allocations.
template <class StatusCall>
void time_status_calls(benchmark::State& state, StatusCall status) {
  uint64_t before = bench::thread_allocations();
  for (auto _ : state) {
    if (status() != 0) {
      state.SkipWithError("status failed");
      break;
    }
  }
  report_allocations(state, before);
}

// linkwerk's status command.
void time_status(benchmark::State& state, uint8_t port) {
  uint16_t word = 0;
  time_status_calls(state, [port, &word] { return tkcmdset_status(port, &word); });
}

void TcpBare(benchmark::State& state) {
  std::unique_ptr<bench::StatusResponder> responder;
  std::unique_ptr<bench::PinnedThread> pin;
  if (!place(state, start_responder, &responder, &pin)) return;
  int s = bench::connect_loopback(responder->port());
  for (auto _ : state) {
    if (!bench::exchange_status(s)) {
      state.SkipWithError("exchange failed");
      break;
    }
  }
  close(s);
}

void TcpStatus(benchmark::State& state) {
  std::unique_ptr<bench::StatusResponder> responder;
  std::unique_ptr<bench::PinnedThread> pin;
  if (!place(state, start_responder, &responder, &pin)) return;
  bench::write_tcp_port_setting(responder->port());
  uint16_t word = 0;
  // The first command opens the port's lock file, once per process.
  if (tkcmdset_connect(kTcpPort, nullptr, "127.0.0.1") != 0 ||
      tkcmdset_status(kTcpPort, &word) != 0) {
    state.SkipWithError("connect failed");
    return;
  }
  time_status(state, kTcpPort);
  tkcmdset_shutdown(kTcpPort);
}

void UsbBare(benchmark::State& state) {
  std::unique_ptr<vantorsim::Simulator> sim;
  std::unique_ptr<bench::PinnedThread> pin;
  if (!place(state, start_usb_simulator, &sim, &pin)) return;
  hid_device* device = hid_open_path(sim->usb_path().c_str());
  if (device == nullptr) {
    state.SkipWithError("cannot open the simulated device");
    return;
  }
  uint8_t request[kReportSize] = {1, 0x02};
  uint8_t answer[kReportSize];
  for (auto _ : state) {
    if (hid_write(device, request, sizeof request) < 0 ||
        hid_read_timeout(device, answer, sizeof answer, kTimeoutMs) <= 0) {
      state.SkipWithError("exchange failed");
      break;
    }
  }
  hid_close(device);
}

void UsbStatus(benchmark::State& state) {
  std::unique_ptr<vantorsim::Simulator> sim;
  std::unique_ptr<bench::PinnedThread> pin;
  if (!place(state, start_usb_simulator, &sim, &pin)) return;
  uint16_t word = 0;
  if (tkcmdset_init_ex(kUsbPort, kProduct, nullptr) != 0 || tkcmdset_status(kUsbPort, &word) != 0) {
    state.SkipWithError("cannot open the simulated device");
    return;
  }
  time_status(state, kUsbPort);
  tkcmdset_shutdown(kUsbPort);
}

// kadrelwire's status command against the first-generation simulator: only
// its allocations are of interest here, the simulator sets its speed.
void Gen1Status(benchmark::State& state) {
  const bool usb = state.range(0) != 0;
  vantorsim::SimulatorOptions options;
  options.usb = usb;
  options.usb_directory = bench::scratch_folder();
  vantorsim::Simulator sim(vantorsim::make_gen1_model(), options);
  bench::write_tcp_port_setting(sim.tcp_port());
  uint32_t word = 0;
  uint16_t opened =
      usb ? kdx8_init_ex(0, kProduct, nullptr) : kdx8_connect(0, nullptr, "127.0.0.1");
  if (opened != 0 || kdx8_status(0, &word) != 0) {
    state.SkipWithError("cannot open the first-generation simulator");
    return;
  }
  time_status_calls(state, [&word] { return kdx8_status(0, &word); });
  kdx8_shutdown(0);
}

// What the port lock once cost by itself: the pair of open-file-description
// lock calls that every transaction made to keep other processes off the
// port, on a file of the same kind, without any exchange.  Kept to compare
// with: the lock now makes no system call while nobody else holds it.
void LockPair(benchmark::State& state) {
  const std::string path = bench::scratch_folder() + "/lock-pair";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  struct flock lock {};
  lock.l_whence = SEEK_SET;
  for (auto _ : state) {
    lock.l_type = F_WRLCK;
    fcntl(fd, F_OFD_SETLK, &lock);
    lock.l_type = F_UNLCK;
    fcntl(fd, F_OFD_SETLK, &lock);
  }
  close(fd);
}

// Sets each Status run beside the Bare run of its transport and placement.
class PairReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions, the median stands for the runs.
      bool figure =
          run.run_type == Run::RT_Iteration ? run.repetitions <= 1 : run.aggregate_name == "median";
      if (!figure || run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      for (const char* kind : {"Bare", "Status"}) {
        size_t at = name.rfind(kind);
        if (at == std::string::npos || at + std::strlen(kind) != name.size()) continue;
        Pair& pair = pairs_[name.substr(0, at) + " " + run.run_name.args];
        Figure& figure_of = std::strcmp(kind, "Bare") == 0 ? pair.bare : pair.status;
        figure_of = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-12s %10s %10s %6s   %10s %10s %6s\n", "", "bare wall", "lib wall", "ratio",
                "bare cpu", "lib cpu", "ratio");
    for (const auto& [name, pair] : pairs_) {
      if (pair.bare.wall <= 0 || pair.status.wall <= 0) continue;
      std::printf("%-12s %8.2fus %8.2fus %6.2f   %8.2fus %8.2fus %6.2f\n", name.c_str(),
                  pair.bare.wall / 1000, pair.status.wall / 1000, pair.status.wall / pair.bare.wall,
                  pair.bare.cpu / 1000, pair.status.cpu / 1000, pair.status.cpu / pair.bare.cpu);
    }
  }

 private:
  struct Figure {
    double wall = 0;
    double cpu = 0;
  };
  struct Pair {
    Figure bare;
    Figure status;
  };
  std::map<std::string, Pair> pairs_;
};

// Takes --fixed-iterations=N out of the arguments; 0 when absent.
int64_t take_fixed_iterations(int* argc, char** argv) {
  const char* flag = "--fixed-iterations=";
  int64_t iterations = 0;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
      iterations = std::atoll(argv[i] + std::strlen(flag));
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return iterations;
}

}  // namespace

int main(int argc, char** argv) {
  bench::scratch_folder();
  int64_t fixed = take_fixed_iterations(&argc, argv);
  std::vector<char*> args = bench::interleaved_by_default(argc, argv, 10);
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  auto add = [fixed](const char* name, void (*fn)(benchmark::State&), const char* arg) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, fn);
    b->ArgName(arg)->UseRealTime();
    if (std::strcmp(arg, "cpus") == 0) {
      b->Arg(1)->Arg(2);
    } else {
      b->Arg(0)->Arg(1);
    }
    if (fixed > 0) b->Iterations(fixed);
  };
  add("TcpBare", TcpBare, "cpus");
  add("TcpStatus", TcpStatus, "cpus");
  add("UsbBare", UsbBare, "cpus");
  add("UsbStatus", UsbStatus, "cpus");
  add("Gen1Status", Gen1Status, "usb");
  benchmark::RegisterBenchmark("LockPair", LockPair);
  PairReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
