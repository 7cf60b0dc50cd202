// One status command over TCP loopback against the in-process simulator,
// beside the floor: a plain socket ping-pong of the same sizes (3 bytes out,
// 5 back) with a trivial echo server.  The ratio says what the library and
// the simulated controller add to the bare round trip.  A transaction must
// not allocate; the counter shows it.
#include <arpa/inet.h>
#include <ftw.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "alloc_counter.h"
#include "tkcmdset.h"
#include "vantorsim/gen2_model.h"
#include "vantorsim/simulator.h"

namespace {

constexpr size_t kRequestSize = 3;
constexpr size_t kResponseSize = 5;

bool read_exactly(int s, uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = recv(s, data, size, 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool write_all(int s, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = send(s, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void no_delay(int s) {
  int on = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The floor: a server thread that answers every 3 bytes with 5.
class PingPongServer {
 public:
  PingPongServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~PingPongServer() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  uint16_t port() const { return port_; }

 private:
  void serve() {
    int peer = accept(listener_, nullptr, nullptr);
    if (peer < 0) return;
    no_delay(peer);
    uint8_t request[kRequestSize];
    const uint8_t response[kResponseSize] = {1, 0x02, 0x00, 0x05, 0x00};
    while (read_exactly(peer, request, sizeof request) && write_all(peer, response, sizeof response)) {
    }
    close(peer);
  }

  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

int connect_loopback(uint16_t port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  no_delay(s);
  return s;
}

void report_allocations(benchmark::State& state, uint64_t before) {
  state.counters["allocs_per_op"] = benchmark::Counter(
      static_cast<double>(bench::thread_allocations() - before), benchmark::Counter::kAvgIterations);
}

void BM_SocketPingPong(benchmark::State& state) {
  PingPongServer server;
  int s = connect_loopback(server.port());
  const uint8_t request[kRequestSize] = {0, 0x02, 0x0E};
  uint8_t response[kResponseSize];
  uint64_t before = bench::thread_allocations();
  for (auto _ : state) {
    if (!write_all(s, request, sizeof request) || !read_exactly(s, response, sizeof response)) {
      state.SkipWithError("ping-pong failed");
      break;
    }
  }
  report_allocations(state, before);
  close(s);
}
BENCHMARK(BM_SocketPingPong)->UseRealTime();

// The settings and lock folders go to a temporary place, so the benchmark
// leaves nothing in the user's profile, and nothing at all once it ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/bench-linkwerk-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made != nullptr ? made : "";
  }
  ~ScratchFolder() {
    nftw(path_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 8,
         FTW_DEPTH | FTW_PHYS);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void write_tcp_port(const std::string& config, uint16_t port) {
  std::string key = config + "/linkwerk";
  mkdir(key.c_str(), 0700);
  key += "/vantor58-command-set-toolkit";
  mkdir(key.c_str(), 0700);
  const uint8_t bytes[4] = {static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8), 0, 0};
  FILE* f = std::fopen((key + "/TCP Port").c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes, 1, sizeof bytes, f);
  std::fclose(f);
}

void BM_StatusTransaction(benchmark::State& state) {
  static const ScratchFolder scratch;
  const std::string& folder = scratch.path();
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  vantorsim::Simulator sim(vantorsim::make_gen2_model());
  write_tcp_port(folder, sim.tcp_port());
  if (tkcmdset_connect(0, nullptr, "127.0.0.1") != 0) {
    state.SkipWithError("connect failed");
    return;
  }
  uint16_t word = 0;
  tkcmdset_status(0, &word);  // opens the port's lock file once
  uint64_t before = bench::thread_allocations();
  for (auto _ : state) {
    if (tkcmdset_status(0, &word) != 0) {
      state.SkipWithError("status failed");
      break;
    }
  }
  report_allocations(state, before);
  tkcmdset_shutdown(0);
}
BENCHMARK(BM_StatusTransaction)->UseRealTime();

// Prints the two figures side by side once the runs are done.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions, the mean stands for the runs.
      bool figure = run.run_type == Run::RT_Iteration || run.aggregate_name == "mean";
      if (!figure) continue;
      double ns = run.GetAdjustedRealTime();
      if (run.benchmark_name().find("PingPong") != std::string::npos) floor_ns_ = ns;
      if (run.benchmark_name().find("Status") != std::string::npos) status_ns_ = ns;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (floor_ns_ > 0 && status_ns_ > 0) {
      std::printf("\nstatus transaction %.1f us, socket ping-pong %.1f us, ratio %.2f\n",
                  status_ns_ / 1000, floor_ns_ / 1000, status_ns_ / floor_ns_);
    }
  }

 private:
  double floor_ns_ = 0;
  double status_ns_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
