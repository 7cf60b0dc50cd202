// The desktop program against the simulated controller, on Qt's offscreen
// platform:
//   StartToFirstPaint: from spawning a process to the main window's first
//     paint event in it (loading, library start-up, QApplication, the form);
//     the child stamps the monotonic clock, which all processes share.
//   Connect: one press of Connect until both outputs are read and their
//     limits computed, over USB and over TCP.  The limit recalculations the
//     window then debounces by 100 ms run between the timed presses.
//   RepaintGapWhileUnanswered: the longest time the window goes without a
//     paint while the controller stops answering, with the window asking
//     for a repaint every 10 ms: the idle keep-alive poll, a press of
//     Program and a press of Connect to an address that accepts the
//     connection and then never answers.  The time reported is that gap.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "bench_environment.h"
#include "mainwindow.h"
#include "vantorsim/gen2_model.h"
#include "vantorsim/loopback_listener.h"
#include "vantorsim/simulator.h"

extern char** environ;

static void registerDeskResources() { Q_INIT_RESOURCE(resources); }

namespace {

constexpr const char* kChildFlag = "--first-paint-child";

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Writes the clock to `fd` at the window's first paint and ends the program.
class FirstPaintStamp : public QObject {
 public:
  explicit FirstPaintStamp(int fd) : fd_(fd) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && fd_ >= 0) {
      int64_t stamp = monotonic_ns();
      if (write(fd_, &stamp, sizeof stamp) != sizeof stamp) std::perror("first paint");
      fd_ = -1;
      QCoreApplication::exit(0);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  int fd_;
};

int run_first_paint_child(int argc, char** argv, int fd) {
  registerDeskResources();
  QApplication app(argc, argv);
  MainWindow window;
  FirstPaintStamp stamp(fd);
  window.installEventFilter(&stamp);
  window.show();
  return app.exec();
}

void StartToFirstPaint(benchmark::State& state) {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
    state.SkipWithError("cannot find this program");
    return;
  }
  for (auto _ : state) {
    int stamp_pipe[2];
    if (pipe(stamp_pipe) != 0) break;
    std::string fd_text = std::to_string(stamp_pipe[1]);
    char* args[] = {self, const_cast<char*>(kChildFlag), fd_text.data(), nullptr};
    const int64_t start = monotonic_ns();
    pid_t child = -1;
    int spawned = posix_spawn(&child, self, nullptr, nullptr, args, environ);
    close(stamp_pipe[1]);
    int64_t painted = 0;
    bool stamped = spawned == 0 && read(stamp_pipe[0], &painted, sizeof painted) == sizeof painted;
    close(stamp_pipe[0]);
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    if (!stamped) {
      state.SkipWithError("the program did not paint its window");
      break;
    }
    state.SetIterationTime(static_cast<double>(painted - start) / 1e9);
  }
}

template <class T>
T* child(QWidget& window, const char* name) {
  return window.findChild<T*>(QLatin1String(name));
}

void Connect(benchmark::State& state) {
  const bool tcp = state.range(0) != 0;
  vantorsim::SimulatorOptions options;
  options.usb = true;
  options.usb_directory = bench::scratch_folder();
  vantorsim::Simulator sim(vantorsim::make_gen2_model(), options);
  bench::write_tcp_port_setting(sim.tcp_port());

  MainWindow window;
  window.show();
  child<QAbstractButton>(window, tcp ? "useIPBox" : "useUSBBox")->click();
  if (tcp) child<QComboBox>(window, "ipBox")->setEditText(QStringLiteral("127.0.0.1"));
  QAbstractButton* button = child<QAbstractButton>(window, "connectButton");
  for (auto _ : state) {
    QElapsedTimer pressed;
    pressed.start();
    button->click();
    state.SetIterationTime(static_cast<double>(pressed.nsecsElapsed()) / 1e9);
    if (window.readOutputs() != 3 || !window.receivedErrors().isEmpty()) {
      state.SkipWithError("the connection did not read both outputs");
      break;
    }
    QTest::qWait(250);  // the debounced recalculations
    button->click();    // disconnect
  }
}

// Asks for a repaint of the whole window every 10 ms and keeps the longest
// gap between two paints it sees, the time before the first and after the
// last included.
class RepaintGapMeter : public QObject {
 public:
  explicit RepaintGapMeter(QWidget& window) : window_(window) {
    window_.installEventFilter(this);
    QObject::connect(&ticker_, &QTimer::timeout, &window_, [this] { window_.update(); });
    ticker_.start(10);
    clock_.start();
  }
  ~RepaintGapMeter() override { window_.removeEventFilter(this); }

  int64_t longest_gap_ns() const {
    return std::max<int64_t>(longest_, clock_.nsecsElapsed() - last_);
  }
  int paints() const { return paints_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint) {
      const int64_t now = clock_.nsecsElapsed();
      longest_ = std::max<int64_t>(longest_, now - last_);
      last_ = now;
      ++paints_;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget& window_;
  QTimer ticker_;
  QElapsedTimer clock_;
  int64_t last_ = 0;
  int64_t longest_ = 0;
  int paints_ = 0;
};

enum class Stall { Idle, Program, Connect };

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeout_ms) QTest::qWait(5);
  return done();
}

void RepaintGapWhileUnanswered(benchmark::State& state) {
  const Stall stall = static_cast<Stall>(state.range(0));
  vantorsim::SimulatorOptions options;
  options.usb_directory = bench::scratch_folder();
  vantorsim::Simulator sim(vantorsim::make_gen2_model(), options);
  // Accepts connections (the system completes them) and never answers.
  const int silent = vantorsim::testing::listen_on_loopback(0, 4);
  bench::write_tcp_port_setting(stall == Stall::Connect ? vantorsim::testing::bound_port(silent)
                                                        : sim.tcp_port());
  constexpr uint8_t kStatus = 0x02;
  constexpr uint8_t kSetPulseConfig = 173;

  for (auto _ : state) {
    MainWindow window;
    window.show();
    child<QAbstractButton>(window, "useIPBox")->click();
    child<QComboBox>(window, "ipBox")->setEditText(QStringLiteral("127.0.0.1"));
    QAbstractButton* connect = child<QAbstractButton>(window, "connectButton");
    if (stall != Stall::Connect) {
      connect->click();
      if (!wait_until([&] { return !window.calculationsPending(); }, 5000) ||
          window.readOutputs() != 3) {
        state.SkipWithError("the connection did not read both outputs");
        break;
      }
    }
    QTest::qWait(50);
    sim.controller().set_fault(stall == Stall::Idle ? kStatus : kSetPulseConfig,
                               {vantorsim::FaultKind::NoAnswer});
    RepaintGapMeter meter(window);
    QElapsedTimer stalled;
    stalled.start();
    switch (stall) {
      case Stall::Idle:
        // The next keep-alive poll finds no answer and disconnects.
        wait_until([&] { return window.openPort() < 0; }, 30000);
        break;
      case Stall::Program:
        child<QAbstractButton>(window, "programButton")->click();
        wait_until([&] { return window.receivedErrors().size() >= 2; }, 30000);
        break;
      case Stall::Connect:
        connect->click();
        wait_until([&] { return !window.receivedErrors().isEmpty(); }, 30000);
        break;
    }
    const double stalled_ms = static_cast<double>(stalled.elapsed());
    QTest::qWait(50);
    state.SetIterationTime(static_cast<double>(meter.longest_gap_ns()) / 1e9);
    state.counters["stall_ms"] = stalled_ms;
    state.counters["paints"] = meter.paints();
    sim.controller().clear_faults();
  }
  close(silent);
}

}  // namespace

BENCHMARK(RepaintGapWhileUnanswered)
    ->ArgName("idle0_program1_connect2")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StartToFirstPaint)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(Connect)->ArgName("tcp")->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) {
  bench::scratch_folder();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("VANTOR_DISCOVERY_INTERFACES", "none");
  if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0) {
    return run_first_paint_child(argc, argv, std::atoi(argv[2]));
  }
  registerDeskResources();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
