// The ground of vantorctl's tests: the real program run as a process against
// simulated controllers in this test process, reached over TCP on loopback
// and as simulated USB devices (libsimhid.so preloaded into the program).
//
//   class MyTest : public clitest::CliFixture {};
//   TEST_F(MyTest, Something) {
//     start(2);
//     const auto result = run({"--host", "127.0.0.1", "info"});
//     EXPECT_EQ(result.exit_code, 0);
//   }
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vantorsim/gen1_model.h"
#include "vantorsim/gen2_model.h"
#include "vantorsim/simulator.h"
#include "vantorsim/test_environment.h"

extern char** environ;

namespace clitest {

using vantorsim::testing::TempDir;

struct Result {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Where a test reaches its controller.
struct Where {
  int generation;
  bool usb;
};

inline std::string where_text(const Where& where) {
  return std::string("Gen") + std::to_string(where.generation) + (where.usb ? "Usb" : "Tcp");
}
inline std::string where_name(const ::testing::TestParamInfo<Where>& info) {
  return where_text(info.param);
}
inline void PrintTo(const Where& where, std::ostream* out) { *out << where_text(where); }

// Reads both pipes to their end, so that neither side blocks on a full one,
// and kills the child should it outlive limit_ms.
inline void drain(int out_fd, int err_fd, pid_t child, Result* result, int limit_ms) {
  const auto start = std::chrono::steady_clock::now();
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result->out, &result->err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    const int left = limit_ms - static_cast<int>(vantorsim::testing::elapsed_ms(start));
    if (left <= 0 || poll(fds, 2, left) <= 0) {
      kill(child, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else {
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
}

class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override { vantorsim::testing::process_runtime_dir(); }

  // A controller of the generation, on TCP and as USB device usb_name.
  vantorsim::Simulator& start(int generation, const vantorsim::Gen2Options& gen2 = {},
                              const std::string& usb_name = "device0") {
    vantorsim::SimulatorOptions options;
    options.usb = true;
    options.usb_directory = hid_dir_.path();
    options.usb_name = usb_name;
    std::unique_ptr<vantorsim::Model> model;
    if (generation == 1) {
      model = vantorsim::make_gen1_model();
    } else {
      model = vantorsim::make_gen2_model(gen2);
    }
    sims_.push_back(std::make_unique<vantorsim::Simulator>(std::move(model), options));
    vantorsim::testing::point_tcp_port_setting(config_.path(), sims_.back()->tcp_port());
    return *sims_.back();
  }

  vantorsim::Simulator& sim() { return *sims_.front(); }
  vantorsim::Gen2Model& gen2() { return sim().model<vantorsim::Gen2Model>(); }
  vantorsim::Gen1Model& gen1() { return sim().model<vantorsim::Gen1Model>(); }

  // Round figures for the second generation's output 1: 10 A for 100 µs at
  // constant I²t, a duty of 10 %.
  void give_output1_a_10A_head() {
    vantorsim::Gen2HeadRatings ratings;
    ratings.max_current = 10.0f;
    ratings.full_current_width = 100;
    gen2().set_head_ratings(1, ratings);
  }

  static std::vector<std::string> target(const Where& where) {
    if (where.usb) return {"--usb", "0"};
    return {"--host", "127.0.0.1"};
  }

  // vantorctl with args; prefix runs it through another program
  // ("ip netns exec NAME").
  Result run(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {},
             int limit_ms = 60000) {
    std::vector<std::string> words = prefix;
    words.push_back(VANTORCTL_PROGRAM);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> env = environment();
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t child = 0;
    Result result;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned == 0) {
      drain(out[0], err[0], child, &result, limit_ms);
      int status = 0;
      waitpid(child, &status, 0);
      result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    close(out[0]);
    close(err[0]);
    return result;
  }

  // A run expected to succeed with one JSON document on stdout.
  QJsonObject run_json(std::vector<std::string> args) {
    args.push_back("--json");
    const Result result = run(args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out;
    return document.object();
  }

  // Second-generation opcodes received since the log was cleared.
  std::vector<uint8_t> opcodes() {
    std::vector<uint8_t> list;
    for (const auto& request : sim().controller().requests()) {
      if (!request.feature_report && request.bytes.size() > 1) list.push_back(request.bytes[1]);
    }
    return list;
  }

  const std::string& config_home() const { return config_.path(); }
  std::string temp_file(const std::string& name) const { return files_.path() + "/" + name; }

 private:
  std::vector<std::string> environment() const {
    std::map<std::string, std::string> values;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const size_t equals = text.find('=');
      if (equals != std::string::npos) values[text.substr(0, equals)] = text.substr(equals + 1);
    }
    values["XDG_CONFIG_HOME"] = config_.path();
    values["VANTORSIM_HID_DIR"] = hid_dir_.path();
    values["LD_PRELOAD"] = CLI_PRELOAD;
    // Only a test that searches inside its own namespaces names an interface.
    values["VANTOR_DISCOVERY_INTERFACES"] = "none";
    std::vector<std::string> list;
    for (const auto& [name, value] : values) list.push_back(name + "=" + value);
    return list;
  }

  TempDir config_;
  TempDir hid_dir_;
  TempDir files_;
  std::vector<std::unique_ptr<vantorsim::Simulator>> sims_;
};

}  // namespace clitest
