// The port lock across threads and processes: a second caller waits 2000 ms
// and gives up without disturbing the holder, and a holder that dies does
// not take the port with it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "lock_helper.h"
#include "sim_fixture.h"

namespace {

using cmdset_test::elapsed_ms;
using cmdset_test::Environment;
using cmdset_test::Helper;
using cmdset_test::HelperResult;
using cmdset_test::parse;
using cmdset_test::steady_us;
using vantorsim::FaultKind;

constexpr uint8_t kStatusOpcode = 0x02;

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

  // While port 0 holds its controller, a port to another controller is
  // served at once and a port to the same one waits and gives up.
  void expect_turns_on_the_same_controller_only(uint8_t other, uint8_t same) {
    auto holder = hold_port();
    uint16_t word = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, tkcmdset_status(other, &word));
    EXPECT_LT(elapsed_ms(start), 1500);
    EXPECT_EQ(TKCMDSET_MUTEX_TIMEOUT_ERR, tkcmdset_status(same, &word));
    holder.get();
  }

  // While this process holds the controller, another one waits and gives
  // up, and the holder's command goes on undisturbed.
  void expect_another_process_waits() {
    controller().clear_log();
    auto holder = hold_port();
    Helper second(0);
    ASSERT_EQ("ready", second.line());
    EXPECT_EQ(TKCMDSET_MUTEX_TIMEOUT_ERR, parse(second.line()).status);
    EXPECT_EQ(std::make_pair(uint16_t{0}, uint16_t{5}), holder.get());
    EXPECT_EQ(1u, controller().request_count());
  }

  // The lock file of the fixture's controller.
  std::string lock_name() { return "TCP_127.0.0.1_" + std::to_string(sim().tcp_port()); }
  std::string lock_file() {
    return cmdset_test::process_runtime_dir() + "/linkwerk/" + lock_name();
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

// The turn is the controller's: another port to the same one waits, a port
// to another controller does not.
TEST_F(CmdsetPortLock, PortsTakeTurnsOnlyOnTheSameController) {
  auto other = start_simulator("device1", vantorsim::Gen2Options());
  set_setting_u32("TCP Port", other->tcp_port());
  ASSERT_EQ(0, tkcmdset_connect(1, cmdset_test::kProduct, "127.0.0.1"));
  ASSERT_EQ(0, connect_tcp(2));
  expect_turns_on_the_same_controller_only(1, 2);
}

// Over USB the turn is the device's, known by its serial number wherever
// it is plugged in.
TEST_F(CmdsetPortLock, UsbPortsTakeTurnsOnlyOnTheSameDevice) {
  vantorsim::Gen2Options other;
  other.serial = "E5800999";
  add_usb_device("device1", other);
  ASSERT_EQ(0, open_usb(0));
  ASSERT_EQ(0, open_usb(1));
  ASSERT_EQ(0, tkcmdset_init_ex(2, cmdset_test::kProduct, "E5800123"));
  expect_turns_on_the_same_controller_only(1, 2);
}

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
    EXPECT_EQ(0, stat((base + "/home/.linkwerk-locks/" + lock_name()).c_str(), &info));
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
// trusted and not refused.  40 bytes is the size of a real one here.
TEST_F(CmdsetPortLock, LockFileOfAnotherSizeOrContentIsMadeOver) {
  cmdset_test::TempDir scratch;
  const std::string runtime = scratch.path() + "/runtime";
  mkdir(runtime.c_str(), 0700);
  mkdir((runtime + "/linkwerk").c_str(), 0700);
  for (size_t size : {size_t{3}, size_t{40}, size_t{4096}}) {
    SCOPED_TRACE(size);
    cmdset_test::write_file(runtime + "/linkwerk/" + lock_name(), std::vector<uint8_t>(size, 0xFF));
    Environment environment(runtime.c_str(), scratch.path());
    Helper helper(0, environment.get());
    ASSERT_EQ("ready", helper.line());
    EXPECT_EQ(0u, parse(helper.line()).status);
  }
}

// A lock file cut short under a process that uses it costs that process
// nothing (a mapped file would kill it with SIGBUS at its next command),
// and the process writes the file back, so the next process still takes
// turns with it.
TEST_F(CmdsetPortLock, ShrunkLockFileKillsNobodyAndIsWrittenBack) {
  uint16_t word = 0;
  ASSERT_EQ(0, tkcmdset_status(0, &word));
  ASSERT_EQ(0, truncate(lock_file().c_str(), 0));
  EXPECT_EQ(0, tkcmdset_status(0, &word));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the users' look at the file
  EXPECT_EQ(0, tkcmdset_status(0, &word));
  struct stat info {};
  ASSERT_EQ(0, stat(lock_file().c_str(), &info));
  EXPECT_EQ(40, info.st_size);

  expect_another_process_waits();
}

// The system may clean up runtime files nobody touched for hours unless
// they carry the sticky bit.  A file deleted all the same is noticed: its
// users move to the one a newcomer makes, and take turns with it again.
TEST_F(CmdsetPortLock, DeletedLockFileIsNoticedAndTurnsGoOn) {
  uint16_t word = 0;
  ASSERT_EQ(0, tkcmdset_status(0, &word));
  struct stat info {};
  ASSERT_EQ(0, stat(lock_file().c_str(), &info));
  EXPECT_NE(0u, info.st_mode & S_ISVTX);
  ASSERT_EQ(0, unlink(lock_file().c_str()));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));

  expect_another_process_waits();
}

// A process that exits while another of its threads is in a command lets
// go of the lock as it ends; nothing at unload may keep the system from
// doing so.
TEST_F(CmdsetPortLock, ExitDuringAnotherThreadsCommandFreesTheLock) {
  controller().set_fault(kStatusOpcode, {FaultKind::LateAnswer, 3000, "", 1});
  Helper leaver(0, environ, "exit-mid-command");
  ASSERT_EQ("ready", leaver.line());
  ASSERT_EQ("exiting", leaver.line());
  int status = leaver.wait_exit();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(1u, controller().request_count());

  uint16_t word = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, tkcmdset_status(0, &word));
  EXPECT_LT(elapsed_ms(start), 1000);
}

// A child forked while another thread opens the port's lock file must not
// inherit that thread's claim on the opening and wait for it forever.
TEST_F(CmdsetPortLock, ChildForkedWhileTheLockIsOpenedGetsItsOwnTurn) {
  mkdir((cmdset_test::process_runtime_dir() + "/linkwerk").c_str(), 0700);
  int blocker = open(lock_file().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(blocker, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  ASSERT_EQ(0, fcntl(blocker, F_OFD_SETLK, &whole));  // as a process making the file would
  auto opener = std::async(std::launch::async, [] {
    uint16_t word = 0;
    return tkcmdset_status(0, &word);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the opener waits on the file
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    uint16_t word = 0;
    _exit(tkcmdset_status(0, &word) == 0 && word == 5 ? 0 : 1);
  }
  whole.l_type = F_UNLCK;
  fcntl(blocker, F_OFD_SETLK, &whole);
  EXPECT_EQ(0, opener.get());
  int child_status = -1;
  waitpid(child, &child_status, 0);
  EXPECT_TRUE(WIFEXITED(child_status) && WEXITSTATUS(child_status) == 0) << child_status;
  close(blocker);
}

// In a forked child: the helper for port 0, printing into output.  Only
// calls that are safe after fork() in a threaded process.
[[noreturn]] void exec_helper(int output, char** environment) {
  dup2(output, STDOUT_FILENO);
  char port_text[] = "0";
  char* argv[] = {const_cast<char*>(CMDSET_PORT_HELPER), port_text, nullptr};
  execve(CMDSET_PORT_HELPER, argv, environment);
  _exit(78);
}

// What a child printed into the pipe until it ended, and its wait status.
std::string output_of(pid_t child, int (&pipe_fds)[2], int* status) {
  close(pipe_fds[1]);
  std::string output;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(pipe_fds[0]);
  waitpid(child, status, 0);
  return output;
}

// A lock folder on a full filesystem (a user's runtime folder is a small
// tmpfs any of their processes can fill) fails the command with a status
// and a note that names the folder; it must not kill the process.  Needs a
// mount namespace of its own to mount the small filesystem in.
TEST_F(CmdsetPortLock, FullLockFolderFailsTheCommandAndKillsNobody) {
  cmdset_test::TempDir scratch;
  const std::string full = scratch.path() + "/full";
  mkdir(full.c_str(), 0700);
  Environment environment(full.c_str(), scratch.path());
  int to_parent[2];
  ASSERT_EQ(0, pipe2(to_parent, O_CLOEXEC));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only calls that are safe after fork() in a threaded process.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("small", full.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
      _exit(77);
    }
    int filler = open((full + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    static char block[4096];
    while (write(filler, block, sizeof block) > 0) {
    }
    close(filler);
    exec_helper(to_parent[1], environment.get());
  }
  int status = -1;
  const std::string output = output_of(child, to_parent, &status);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    GTEST_SKIP() << "no mount namespace of our own here (needs root): " << std::strerror(errno);
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "helper ended with wait status " << status << ", printed: " << output;
  EXPECT_NE(std::string::npos, output.find("status 55333 ")) << output;
  EXPECT_NE(std::string::npos, output.find(full + "/linkwerk")) << output;
  EXPECT_NE(std::string::npos, output.find("No space left on device")) << output;
}

// One controller that stops answering (its simulator stopped by SIGSTOP)
// holds up only the process that talks to it: processes that talk to the
// other controllers at the same time, on the same port number, never wait.
TEST_F(CmdsetPortLock, StoppedControllerHoldsUpOnlyItsOwnClients) {
  Helper stopped({VANTORSIM_PROGRAM, "--port", "0"}, environ);
  const std::string banner = stopped.line();
  std::string ready = stopped.line();
  const size_t colon = ready.find("127.0.0.1:");
  ASSERT_NE(std::string::npos, colon) << banner << " / " << ready;
  const uint32_t stopped_port = static_cast<uint32_t>(std::stoul(ready.substr(colon + 10)));
  kill(stopped.pid(), SIGSTOP);
  // Stopped for certain before anyone sends to it: a loaded machine may
  // otherwise let it answer the first request.
  int stop_status = 0;
  ASSERT_EQ(stopped.pid(), waitpid(stopped.pid(), &stop_status, WUNTRACED));
  ASSERT_TRUE(WIFSTOPPED(stop_status));

  constexpr int kHealthy = 4;
  std::vector<std::unique_ptr<vantorsim::Simulator>> healthy;
  std::vector<std::unique_ptr<cmdset_test::TempDir>> configs;
  std::vector<std::unique_ptr<Environment>> environments;
  auto environment_for = [&](uint32_t tcp_port) {
    configs.push_back(std::make_unique<cmdset_test::TempDir>());
    vantorsim::testing::write_u32_setting(configs.back()->path(), cmdset_test::kTcpKey, "TCP Port",
                                          tcp_port);
    environments.push_back(std::make_unique<Environment>(cmdset_test::process_runtime_dir().c_str(),
                                                         configs.back()->path(),
                                                         configs.back()->path()));
    return environments.back()->get();
  };
  Helper stuck(0, environment_for(stopped_port));
  ASSERT_EQ("ready", stuck.line());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its command waits, lock held

  std::vector<std::unique_ptr<Helper>> clients;
  for (int i = 0; i < kHealthy; ++i) {
    healthy.push_back(start_simulator("healthy" + std::to_string(i), vantorsim::Gen2Options()));
    clients.push_back(std::make_unique<Helper>(0, environment_for(healthy.back()->tcp_port())));
  }
  for (auto& client : clients) {
    ASSERT_EQ("ready", client->line());
    HelperResult result = parse(client->line());
    EXPECT_EQ(0u, result.status);
    EXPECT_LT(result.ms, 1000);
  }
  EXPECT_EQ(TKTCP_READ_TIMEOUT_ERR, parse(stuck.line()).status);
  kill(stopped.pid(), SIGCONT);
}

// Robust mutexes know their holder by thread id, which another PID
// namespace may give to another thread: a process there must be refused
// while this one uses the lock, not share it.  Needs root for the namespace.
TEST_F(CmdsetPortLock, ProcessOfAnotherPidNamespaceIsRefused) {
  uint16_t word = 0;
  ASSERT_EQ(0, tkcmdset_status(0, &word));  // this process uses the lock now
  int to_parent[2];
  ASSERT_EQ(0, pipe2(to_parent, O_CLOEXEC));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWPID) != 0) _exit(77);
    pid_t inner = fork();  // the first process of the new namespace
    if (inner == 0) {
      exec_helper(to_parent[1], environ);
    }
    int status = -1;
    waitpid(inner, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 79);
  }
  int status = -1;
  const std::string output = output_of(child, to_parent, &status);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    GTEST_SKIP() << "no PID namespace of our own here (needs root)";
  }
  EXPECT_NE(std::string::npos, output.find("status 55333 ")) << output;
  EXPECT_NE(std::string::npos, output.find("another PID or IPC namespace")) << output;
}

}  // namespace
