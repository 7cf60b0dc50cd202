// Reaching controllers as a line has them: at any TCP port, several in one
// call, watched over time, with failures as JSON too.
#include <sysexits.h>

#include <QJsonArray>
#include <fstream>

#include "cli_fixture.h"

namespace {

using clitest::CliFixture;

// Runs the command-line program against simulated controllers on the loopback address and judges
// it from outside, by exit status, standard output and standard error. Simulators become
// address:port texts for --host or a --hosts list, and JSON output is parsed with Qt. Where the
// outcome depends on a pipe, a signal, the locale or standard input, the command is wrapped in a
// shell or env.
class ManyControllers : public CliFixture {
 protected:
  static std::string address(const vantorsim::Simulator& sim) {
    return "127.0.0.1:" + std::to_string(sim.tcp_port());
  }
  // Text that is not JSON gives a null document with an empty array() and object(), so bad output
  // fails the expectations instead of crashing.
  static QJsonDocument parse(const std::string& text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text));
  }
};

TEST_F(ManyControllers, HostNamesItsPortForThisCallOnly) {
  vantorsim::Gen2Options other;
  other.serial = "E5809999";
  vantorsim::Simulator& first = start(2, other, "device0");
  start(2, {}, "device1");  // the stored TCP port leads here
  const QJsonObject stored = run_json({"config"});

  EXPECT_EQ(run_json({"--host", address(first), "info"})["serial"].toString(), "E5809999");
  EXPECT_EQ(run_json({"config"}), stored);

  // Storing it is what config is for.
  EXPECT_EQ(run({"config", "tcpPort=" + std::to_string(first.tcp_port())}).exit_code, 0);
  // No port is given here, so the stored one decides, and since the line above it leads to the
  // first controller instead of the second.
  EXPECT_EQ(run_json({"--host", "127.0.0.1", "info"})["serial"].toString(), "E5809999");
  EXPECT_EQ(run({"config", "tcpPort=0"}).exit_code, EX_USAGE);

  const auto v6 = run({"--host", "[::1]:1240", "info"});
  EXPECT_EQ(v6.exit_code, EX_USAGE);
  EXPECT_NE(v6.err.find("IPv6 addresses are not supported"), std::string::npos) << v6.err;
}

TEST_F(ManyControllers, OneResultPerControllerAndTheWorstExitStatus) {
  std::vector<std::string> hosts;
  for (const char* serial : {"E5800001", "E5800002", "E5800003"}) {
    vantorsim::Gen2Options options;
    options.serial = serial;
    hosts.push_back(address(start(2, options, serial)));
  }
  const std::string list = temp_file("hosts");
  // The unnamed stream closes with this statement, so the list is on disk before the program reads
  // it. Comments and the empty line must add no entry: one --host and two listed addresses make 3.
  std::ofstream(list) << "# line 4\n" << hosts[1] << "\n\n" << hosts[2] << "  # the last\n";

  auto result = run({"--host", hosts[0], "--hosts", list, "--json", "info"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  QJsonArray entries = parse(result.out).array();
  ASSERT_EQ(entries.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(entries.at(i)["address"].toString().toStdString(), hosts[i]);
    EXPECT_EQ(entries.at(i)["exitStatus"].toInt(), 0);
    EXPECT_EQ(entries.at(i)["result"]["serial"].toString(), QString("E580000%1").arg(i + 1));
  }

  // One that does not answer fails alone, and the call with it.
  result = run({"--host", hosts[0], "--host", "127.0.0.1:1", "--json", "trigger", "--output", "1"});
  EXPECT_EQ(result.exit_code, EX_UNAVAILABLE);
  entries = parse(result.out).array();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries.at(0)["exitStatus"].toInt(), 0);
  EXPECT_EQ(entries.at(1)["exitStatus"].toInt(), EX_UNAVAILABLE);
  EXPECT_EQ(entries.at(1)["error"]["name"].toString(), "TKTCP_SOCKET_ERR");
  EXPECT_EQ(entries.at(1)["error"]["code"].toInt(), 54735);
  // The trigger went to hosts[0] and to a dead address; a count of exactly 1 shows that the
  // failure neither held it back nor repeated it.
  EXPECT_EQ(sim().model<vantorsim::Gen2Model>().trigger_count(1), 1u);

  // A profile from standard input reaches every controller.
  const std::string whole = R"({"mode":0,"input":1,"trigger":1,"current":2,"pulseWidth":100,)"
                            R"("pulseDelay":0,"offTime":0,"repeat":0})";
  const std::string profile = temp_file("profile.json");
  std::ofstream(profile) << "[" << whole << "," << whole << "]";
  // The shell opens the profile as standard input; the last "sh" only fills $0, so "$@" is the
  // whole command line. One reading uses the input up, so it has to serve all three controllers.
  result = run({"--hosts", list, "--host", hosts[0], "program", "-"},
               {"sh", "-c", "exec \"$@\" < " + profile, "sh"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find(hosts[2] + ": ok"), std::string::npos) << result.out;
}

TEST_F(ManyControllers, EachControllersMessagesReachStandardError) {
  const std::string first = address(start(1, {}, "device0"));
  const std::string second = address(start(2, {}, "device1"));
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    std::vector<std::string> line = {"--host", first, "--host", second, "errors"};
    if (json) line.push_back("--json");
    const auto result = run(line);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // A missing queue is a message under the controller's address, not a failure, and stays on
    // standard error with --json too.
    EXPECT_NE(result.err.find(first + ": a first-generation controller keeps no error queue"),
              std::string::npos)
        << result.err;
  }
}

TEST_F(ManyControllers, WatchEndsWhenItsReaderGoesAway) {
  const std::string first = address(start(2, {}, "device0"));
  const std::string second = address(start(2, {}, "device1"));
  // Bounded, so that a watch that went on would still end.
  const auto result =
      run({"--host", first, "--host", second, "watch", "--interval", "100", "--count", "100"},
          {"bash", "-c", "\"$@\" | head -n 1 >/dev/null; exit ${PIPESTATUS[0]}", "bash"});
  // head leaves after one line, so a later write meets a closed pipe. PIPESTATUS[0], which needs
  // bash, is the watch's own status, not head's. Death by SIGPIPE would show as 141 (128 + 13).
  EXPECT_EQ(result.exit_code, EX_IOERR) << result.err;
  EXPECT_NE(result.err.find("cannot write to standard output"), std::string::npos) << result.err;
}

TEST_F(ManyControllers, FailuresAreJsonToo) {
  const auto result = run({"--host", "127.0.0.1:1", "--json", "info"});
  EXPECT_EQ(result.exit_code, EX_UNAVAILABLE);
  // A single controller gives one object at the top level, not the array that several give.
  const QJsonObject error = parse(result.out).object()["error"].toObject();
  EXPECT_EQ(error["exitStatus"].toInt(), EX_UNAVAILABLE);
  EXPECT_EQ(error["name"].toString(), "TKTCP_SOCKET_ERR");
  EXPECT_FALSE(error["text"].toString().isEmpty());
  EXPECT_EQ(parse(result.out).object()["schemaVersion"].toInt(), 2);
}

TEST_F(ManyControllers, TextFallsBackToUsWhereTheLocaleHasNoMicro) {
  start(2);
  const auto c_locale = run({"get", "--output", "1"}, {"env", "LC_ALL=C"});
  EXPECT_NE(c_locale.out.find(" us"), std::string::npos) << c_locale.out;
  EXPECT_EQ(c_locale.out.find("µ"), std::string::npos);
  const auto utf8 = run({"get", "--output", "1"}, {"env", "LC_ALL=C.UTF-8"});
  EXPECT_NE(utf8.out.find(" µs"), std::string::npos) << utf8.out;
}

TEST_F(ManyControllers, WatchStopsCleanlyOnASignal) {
  vantorsim::Simulator& first = start(2, {}, "device0");
  vantorsim::Simulator& second = start(2, {}, "device1");
  // One entry for both rounds: reading takes it off the queue, so the TERM round reports it and
  // the INT round finds none.
  first.model<vantorsim::Gen2Model>().push_error(65185);
  for (const char* stop : {"TERM", "INT"}) {
    SCOPED_TRACE(stop);
    // In the background, as a shell script starts a monitor and ends it.
    const std::string script = std::string("\"$@\" & sleep 1.5; kill -") + stop + " $!; wait $!";
    // wait hands on the exit status of the background watch. A shell without job control starts
    // background commands with SIGINT ignored, so the INT round passes only if the program sets
    // its own handler.
    const auto result = run({"--host", address(first), "--host", address(second), "--json", "watch",
                             "--interval", "100"},
                            {"sh", "-c", script, "sh"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    int samples = 0;
    int errors = 0;
    size_t start = 0;
    // Each line ended by a newline has to be a JSON object of its own; text after the last newline
    // is not looked at.
    for (size_t end = result.out.find('\n'); end != std::string::npos;
         start = end + 1, end = result.out.find('\n', start)) {
      const QJsonObject sample = parse(result.out.substr(start, end - start)).object();
      ASSERT_TRUE(sample.contains("statusWord")) << result.out;
      ++samples;
      errors += sample["errors"].toArray().size();
    }
    EXPECT_GE(samples, 4) << result.out;
    EXPECT_EQ(errors, std::string(stop) == "TERM" ? 1 : 0);
  }
}

}  // namespace
