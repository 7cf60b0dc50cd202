// The port lock across threads and processes: a second caller waits 2000 ms
// and gives up without disturbing the holder, and a holder that dies does
// not take the port with it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include "sim_fixture.h"

extern char** environ;

namespace {

using cmdset_test::elapsed_ms;
using vantorsim::FaultKind;

constexpr uint8_t kStatusOpcode = 0x02;

// The helper process of port_helper.cpp, with its standard output on a pipe.
class Helper {
 public:
  explicit Helper(uint8_t port, char** environment = environ) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    std::string port_text = std::to_string(port);
    char* argv[] = {const_cast<char*>(CMDSET_PORT_HELPER), port_text.data(), nullptr};
    int failed = posix_spawn(&pid_, CMDSET_PORT_HELPER, &actions, nullptr, argv, environment);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    output_ = pipe_fds[0];
    if (failed != 0) throw std::runtime_error("cannot start " CMDSET_PORT_HELPER);
  }
  ~Helper() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(output_);
  }

  // The next line the helper prints, or "" after timeout_ms.
  std::string line(int timeout_ms = 10000) {
    std::string text;
    auto start = std::chrono::steady_clock::now();
    char c = 0;
    while (elapsed_ms(start) < timeout_ms) {
      pollfd readable{output_, POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) continue;
      if (read(output_, &c, 1) != 1) break;
      if (c == '\n') return text;
      text += c;
    }
    return "";
  }

  void kill_now() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
};

struct HelperResult {
  unsigned status = 0;
  unsigned word = 0;
  long long ms = 0;
  long long end_us = 0;  // steady clock, shared by the processes of the machine
};

HelperResult parse(const std::string& line) {
  HelperResult r;
  EXPECT_EQ(4, std::sscanf(line.c_str(), "status %u word %u ms %lld end_us %lld", &r.status,
                           &r.word, &r.ms, &r.end_us))
      << line;
  return r;
}

long long steady_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class CmdsetPortLock : public cmdset_test::SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    ASSERT_EQ(0, connect_tcp(0));
    gen2().set_status_word(5);
  }

  // Runs a status command that holds the lock for about 3000 ms.
  std::future<std::pair<uint16_t, uint16_t>> hold_port() {
    controller().set_fault(kStatusOpcode, {FaultKind::LateAnswer, 3000, "", 1});
    auto holder = std::async(std::launch::async, [] {
      uint16_t word = 0;
      uint16_t status = tkcmdset_status(0, &word);
      return std::make_pair(status, word);
    });
    wait_for_requests(1);
    return holder;
  }

  // In a forked child: exits 0 when a status command times out waiting for
  // the port.
  [[noreturn]] static void exit_by_whether_the_port_timed_out() {
    uint16_t child_word = 0;
    _exit(tkcmdset_status(0, &child_word) == TKCMDSET_MUTEX_TIMEOUT_ERR ? 0 : 1);
  }

  // The child timed out waiting, and the holder's turn went on undisturbed.
  void expect_child_waited(pid_t child, std::future<std::pair<uint16_t, uint16_t>>& holder) {
    int child_status = -1;
    waitpid(child, &child_status, 0);
    EXPECT_TRUE(WIFEXITED(child_status) && WEXITSTATUS(child_status) == 0)
        << "the child shared the parent's turn";
    EXPECT_EQ(std::make_pair(uint16_t{0}, uint16_t{5}), holder.get());
    EXPECT_EQ(1u, controller().request_count());
  }

  // The request has reached the simulator, so its sender holds the lock.
  void wait_for_requests(size_t count) {
    auto start = std::chrono::steady_clock::now();
    while (controller().request_count() < count && elapsed_ms(start) < 10000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(count, controller().request_count());
  }
};

TEST_F(CmdsetPortLock, SecondThreadTimesOutAndHolderIsUndisturbed) {
  auto holder = hold_port();
  uint16_t word = 1;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(TKCMDSET_MUTEX_TIMEOUT_ERR, tkcmdset_status(0, &word));
  int64_t waited = elapsed_ms(start);
  EXPECT_GE(waited, 1800);
  EXPECT_LE(waited, 3500);
  EXPECT_EQ(std::make_pair(uint16_t{0}, uint16_t{5}), holder.get());
  EXPECT_EQ(1u, controller().request_count());
  EXPECT_EQ(1u, fail_count());  // the timed-out lock wait counts as a failure
}

TEST_F(CmdsetPortLock, SecondProcessTimesOutAndHolderIsUndisturbed) {
  auto holder = hold_port();
  Helper second(0);
  ASSERT_EQ("ready", second.line());
  HelperResult result = parse(second.line());
  EXPECT_EQ(TKCMDSET_MUTEX_TIMEOUT_ERR, result.status);
  EXPECT_GE(result.ms, 1800);
  EXPECT_LE(result.ms, 3500);
  EXPECT_EQ(std::make_pair(uint16_t{0}, uint16_t{5}), holder.get());
  EXPECT_EQ(1u, controller().request_count());
}

TEST_F(CmdsetPortLock, KilledHolderLeavesThePortUsable) {
  controller().set_fault(kStatusOpcode, {FaultKind::LateAnswer, 3000, "", 1});
  Helper holder(0);
  ASSERT_EQ("ready", holder.line());
  wait_for_requests(1);
  holder.kill_now();

  uint16_t word = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, tkcmdset_status(0, &word));
  EXPECT_LT(elapsed_ms(start), 1000);
  EXPECT_EQ(5, word);
}

// A process already waiting for the port when its holder is killed gets it
// as soon as the system drops the dead holder's lock.  The figure printed is
// from the SIGKILL to the waiter's command returning, its own round trip
// included.
TEST_F(CmdsetPortLock, KilledHolderHandsThePortToTheWaitingProcess) {
  controller().set_fault(kStatusOpcode, {FaultKind::LateAnswer, 3000, "", 1});
  Helper holder(0);
  ASSERT_EQ("ready", holder.line());
  wait_for_requests(1);
  Helper waiter(0);
  ASSERT_EQ("ready", waiter.line());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the waiter is in its wait
  ASSERT_EQ(1u, controller().request_count());
  long long killed_us = steady_us();
  holder.kill_now();
  HelperResult result = parse(waiter.line());
  EXPECT_EQ(0u, result.status);
  EXPECT_EQ(5u, result.word);
  long long handover_us = result.end_us - killed_us;
  std::printf("port handed over %.2f ms after the SIGKILL\n",
              static_cast<double>(handover_us) / 1000.0);
  RecordProperty("handover_us", std::to_string(handover_us));
  EXPECT_LT(handover_us, 1000 * 1000);
}

TEST_F(CmdsetPortLock, OtherPortsAreNotHeldUp) {
  ASSERT_EQ(0, connect_tcp(1));
  auto holder = hold_port();
  uint16_t word = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, tkcmdset_status(1, &word));
  EXPECT_LT(elapsed_ms(start), 1500);
  holder.get();
}

// The environment of this process with XDG_RUNTIME_DIR replaced (or
// removed, for nullptr) and HOME set.
class Environment {
 public:
  Environment(const char* runtime, const std::string& home) {
    for (char** v = environ; *v != nullptr; ++v) {
      std::string entry(*v);
      if (entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("HOME=", 0) != 0) {
        variables_.push_back(entry);
      }
    }
    if (runtime != nullptr) variables_.push_back(std::string("XDG_RUNTIME_DIR=") + runtime);
    variables_.push_back("HOME=" + home);
    for (std::string& v : variables_) pointers_.push_back(v.data());
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> variables_;
  std::vector<char*> pointers_;
};

// Anyone who may write to the lock folder could hold or replace the locks:
// such a folder is refused, also behind a symbolic link, and every command
// says so.  Without a runtime folder the locks go where no other user can
// get first, so a squatted name in /tmp locks nobody out.
TEST_F(CmdsetPortLock, LockFolderMustBeTheUsers) {
  cmdset_test::TempDir scratch;
  const std::string base = scratch.path();
  mkdir((base + "/private").c_str(), 0700);
  mkdir((base + "/open").c_str(), 0777);
  chmod((base + "/open").c_str(), 0777);
  symlink((base + "/private").c_str(), (base + "/to-private").c_str());
  symlink((base + "/open").c_str(), (base + "/to-open").c_str());
  mkdir((base + "/home").c_str(), 0700);
  const std::string squatted = "/tmp/linkwerk-" + std::to_string(getuid());
  bool made_squat = mkdir(squatted.c_str(), 0777) == 0;
  chmod(squatted.c_str(), 0777);

  struct Case {
    const char* runtime;  // nullptr: unset
    unsigned status;
  };
  const std::string to_private = base + "/to-private";
  const std::string to_open = base + "/to-open";
  const std::string open = base + "/open";
  const Case cases[] = {
      {to_private.c_str(), 0},
      {to_open.c_str(), TKCMDSET_MUTEX_FAILED_ERR},
      {open.c_str(), TKCMDSET_MUTEX_FAILED_ERR},
      {nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runtime != nullptr ? c.runtime : "unset");
    Environment environment(c.runtime, base + "/home");
    Helper helper(0, environment.get());
    ASSERT_EQ("ready", helper.line());
    EXPECT_EQ(c.status, parse(helper.line()).status);
  }
  struct stat info {};
  std::string system_runtime = "/run/user/" + std::to_string(getuid());
  if (stat(system_runtime.c_str(), &info) != 0) {
    EXPECT_EQ(0, stat((base + "/home/.linkwerk-locks/TCP_sema_0").c_str(), &info));
  }
  if (made_squat) rmdir(squatted.c_str());
}

// A forked child shares its parent's open files; it must still wait for
// the parent's turn on a port instead of sharing it.
TEST_F(CmdsetPortLock, ForkedChildTakesItsOwnLock) {
  uint16_t word = 0;
  ASSERT_EQ(0, tkcmdset_status(0, &word));  // the parent's lock file is open
  controller().clear_log();
  int go[2];
  ASSERT_EQ(0, pipe(go));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) _exit(2);
    exit_by_whether_the_port_timed_out();
  }
  auto holder = hold_port();
  ASSERT_EQ(1, write(go[1], "x", 1));
  expect_child_waited(child, holder);
  close(go[0]);
  close(go[1]);
}

// The lock knows its holder by thread: a child forked while a thread of
// its parent holds the port has threads of its own and must wait too.
TEST_F(CmdsetPortLock, ChildForkedDuringTheParentsTurnWaits) {
  auto holder = hold_port();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    exit_by_whether_the_port_timed_out();
  }
  expect_child_waited(child, holder);
}

// Whatever a lock file holds when nobody uses it (left by a process killed
// while making it, by another build, by anything) is made over, not
// trusted and not refused.  48 bytes is the size of a real one here.
TEST_F(CmdsetPortLock, LockFileOfAnotherSizeOrContentIsMadeOver) {
  cmdset_test::TempDir scratch;
  const std::string runtime = scratch.path() + "/runtime";
  mkdir(runtime.c_str(), 0700);
  mkdir((runtime + "/linkwerk").c_str(), 0700);
  for (size_t size : {size_t{3}, size_t{48}, size_t{4096}}) {
    SCOPED_TRACE(size);
    cmdset_test::write_file(runtime + "/linkwerk/TCP_sema_0", std::vector<uint8_t>(size, 0xFF));
    Environment environment(runtime.c_str(), scratch.path());
    Helper helper(0, environment.get());
    ASSERT_EQ("ready", helper.line());
    EXPECT_EQ(0u, parse(helper.line()).status);
  }
}

}  // namespace
