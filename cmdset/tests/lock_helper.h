// The second process of the lock tests (port_helper.cpp), and the
// environment it runs in.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "vantorsim/test_environment.h"

extern char** environ;

namespace cmdset_test {

using vantorsim::testing::elapsed_ms;

// A program run for a test, by default the helper process of
// port_helper.cpp, with its standard output on a pipe.
class Helper {
 public:
  explicit Helper(uint8_t port, char** environment = environ, const char* mode = nullptr)
      : Helper(mode != nullptr
                   ? std::vector<std::string>{CMDSET_PORT_HELPER, std::to_string(port), mode}
                   : std::vector<std::string>{CMDSET_PORT_HELPER, std::to_string(port)},
               environment) {}

  Helper(std::vector<std::string> arguments, char** environment) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    output_ = pipe_fds[0];
    if (failed != 0) throw std::runtime_error("cannot start " + arguments[0]);
  }

  pid_t pid() const { return pid_; }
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

  // The helper's wait status once it has ended by itself.
  int wait_exit() {
    int status = -1;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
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

inline HelperResult parse(const std::string& line) {
  HelperResult r;
  EXPECT_EQ(4, std::sscanf(line.c_str(), "status %u word %u ms %lld end_us %lld", &r.status,
                           &r.word, &r.ms, &r.end_us))
      << line;
  return r;
}

inline long long steady_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The environment of this process with XDG_RUNTIME_DIR replaced (or
// removed, for nullptr), HOME set, and XDG_CONFIG_HOME replaced when
// config is given.
class Environment {
 public:
  Environment(const char* runtime, const std::string& home, const std::string& config = "") {
    for (char** v = environ; *v != nullptr; ++v) {
      std::string entry(*v);
      if (entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("HOME=", 0) != 0 &&
          (config.empty() || entry.rfind("XDG_CONFIG_HOME=", 0) != 0)) {
        variables_.push_back(entry);
      }
    }
    if (runtime != nullptr) variables_.push_back(std::string("XDG_RUNTIME_DIR=") + runtime);
    if (!config.empty()) variables_.push_back("XDG_CONFIG_HOME=" + config);
    variables_.push_back("HOME=" + home);
    for (std::string& v : variables_) pointers_.push_back(v.data());
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> variables_;
  std::vector<char*> pointers_;
};

}  // namespace cmdset_test
