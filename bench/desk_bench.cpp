// The desktop program against the simulated controller, on Qt's offscreen
// platform:
//   StartToFirstPaint: from spawning a process to the main window's first
//     paint event in it (loading, library start-up, QApplication, the form);
//     the child stamps the monotonic clock, which all processes share.
//   Connect: one press of Connect until both outputs are read and their
//     limits computed, over USB and over TCP.  The limit recalculations the
//     window then debounces by 100 ms run between the timed presses.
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

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bench_environment.h"
#include "mainwindow.h"
#include "vantorsim/gen2_model.h"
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

}  // namespace

BENCHMARK(StartToFirstPaint)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(Connect)->ArgName("tcp")->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)
    ->Unit(benchmark::kMillisecond);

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
