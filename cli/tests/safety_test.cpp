// What keeps a production line safe: output that cannot be written is a
// failure and loses nothing, held-on outputs stay within the long-pulse
// limit, only real profiles are programmed, a dry run writes nothing, and
// a difference between what was asked and what the controller keeps is
// named.
#include <sys/stat.h>
#include <sysexits.h>
#include <unistd.h>

#include <QJsonArray>
#include <fstream>

#include "cli_fixture.h"
#include "vantorclient/profile_file.h"

namespace {

using clitest::CliFixture;

// Runs the command-line program against a simulated controller and checks refusals by exit status,
// by the message on standard error and by the requests the simulator logged. Tests that prove
// nothing was written ask wrote_settings(), which looks for this opcode in the log. Profiles come
// from write_file() or the client library's own writer, and run_redirected() breaks or feeds the
// standard streams.
constexpr uint8_t kSetPulseConfig = 0xAD;
// The settings were sent, but the controller keeps something else; --accept-adjusted turns this
// status into 0.
constexpr int kExitAdjusted = 3;

class Safety : public CliFixture {
 protected:
  // vantorctl run through the shell with a redirection ("> /dev/full").
  clitest::Result run_redirected(const std::string& redirection,
                                 const std::vector<std::string>& args) {
    // exec puts the program in the shell's place, so the redirection applies to it directly; the
    // arguments pass through "$@" unsplit.
    return run(args, {"sh", "-c", "exec \"$@\" " + redirection, "sh"});
  }
  // Sees everything since the last clear_log(), so a test that writes settings in its preparation
  // has to clear the log first.
  bool wrote_settings() {
    for (uint8_t opcode : opcodes()) {
      if (opcode == kSetPulseConfig) return true;
    }
    return false;
  }
  std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = temp_file(name);
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(Safety, OutputThatCannotBeWrittenIsAFailure) {
  start(2);
  // /dev/full opens normally and fails each write with ENOSPC, while >&- leaves no descriptor 1 at
  // all: two failures that show at different moments.
  for (const char* redirection : {"> /dev/full", ">&-"}) {
    for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
             {"info"}, {"get", "--json"}, {"--help"}, {"errors"}}) {
      SCOPED_TRACE(std::string(redirection) + " " + line[0]);
      const auto result = run_redirected(redirection, line);
      EXPECT_EQ(result.exit_code, EX_IOERR);
      EXPECT_NE(result.err.find("standard output"), std::string::npos) << result.err;
    }
  }
}

TEST_F(Safety, ErrorsAreTakenOnlyWhereTheyCanBeHandedOn) {
  start(2);
  gen2().push_error(65185);
  gen2().push_error(65122);
  auto result = run_redirected(">&-", {"errors"});
  EXPECT_EQ(result.exit_code, EX_IOERR);
  EXPECT_NE(result.err.find("left as it is"), std::string::npos) << result.err;
  // Also the ground for the next step: the 2 entries it reports as lost are these, still queued.
  EXPECT_EQ(gen2().error_queue().size(), 2u);

  // A full disk is only seen once they are read: the loss is named.
  result = run_redirected("> /dev/full", {"errors"});
  EXPECT_EQ(result.exit_code, EX_IOERR);
  EXPECT_NE(result.err.find("2 entries were taken off the error queue"), std::string::npos)
      << result.err;
}

TEST_F(Safety, HeldOnOutputsStayWithinTheLongPulseLimit) {
  start(2);
  // The head carries 20 A for 500 µs; held on, 20 A · sqrt(500/100000).
  ASSERT_EQ(run({"set", "--output", "2", "mode=pulsed", "current=20", "pulseWidth=100"}).exit_code,
            0);
  sim().controller().clear_log();
  auto result = run({"set", "--output", "2", "mode=continuous"});
  EXPECT_EQ(result.exit_code, EX_USAGE);
  EXPECT_NE(result.err.find("above its limit of 1.4142135 A for continuous mode"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(wrote_settings());

  DeviceConfig config{};
  // 5 A held on, this time from a file: that is bad data, hence EX_DATAERR where the command line
  // above gave EX_USAGE.
  config.channel[0] = {1, 1, API_MODE_CONTINUOUS, 0, 0, 5.0f, 100, 0};
  const std::string path = temp_file("held-on.json");
  QString error;
  ASSERT_TRUE(profile::saveJsonProfile(QString::fromStdString(path), config, &error));
  result = run({"program", path});
  EXPECT_EQ(result.exit_code, EX_DATAERR) << result.err;
  EXPECT_FALSE(wrote_settings());

  EXPECT_EQ(run({"set", "--output", "2", "mode=continuous", "current=1.4"}).exit_code, 0);
}

TEST_F(Safety, OnlyProfilesAreProgrammed) {
  start(2);
  const std::string whole = R"({"mode":0,"input":1,"trigger":1,"current":1,"pulseWidth":100,)"
                            R"("pulseDelay":0,"offTime":0,"repeat":0})";
  // Changes one value in the first output and leaves the second whole. The value ends at the next
  // comma or brace: with("current", "-5") turns "current":1 into "current":-5. An empty value
  // drops the pair and the comma after it, so the rest is still valid JSON.
  auto with = [&](const std::string& key, const std::string& value) {
    std::string text = whole;
    const size_t at = text.find("\"" + key + "\":");
    const size_t end = text.find_first_of(",}", at);
    const std::string pair = value.empty() ? "" : "\"" + key + "\":" + value;
    text.replace(at, end - at + (value.empty() && text[end] == ',' ? 1 : 0), pair);
    return "[" + text + "," + whole + "]";
  };
  // parseJsonProfile() reads missing keys, other types and fractions as 0, so these cases need a
  // stricter check before programming. 4294967396 is 2^32 + 100 and would pass as a width of 100
  // once cut to 32 bits; 259 cut to 8 bits would be 3.
  const std::pair<std::string, const char*> cases[] = {
      {R"({"not":"a profile"})", "not the array of the two outputs"},
      {"[]", "holds 0 outputs"},
      {R"([{"current":1}])", "holds 1 output,"},
      {"[" + whole + ",7]", "output 2 is not an object"},
      {with("pulseWidth", ""), "\"pulseWidth\" is missing"},
      {with("current", "\"1\""), "\"current\" is not a number"},
      {with("current", "-5"), "\"current\" is -5, below 0"},
      {with("pulseWidth", "4294967396"), "beyond 32 bits"},
      {with("pulseWidth", "100.5"), "not a whole number"},
      {with("mode", "259"), "a mode with no meaning"},
      {with("input", "3"), "a trigger source with no meaning"},
      {with("repeat", "5000"), "repeat=5000 is above its limit of 1000"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    sim().controller().clear_log();
    const auto result = run({"program", write_file("case.json", text)});
    EXPECT_EQ(result.exit_code, EX_DATAERR);
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_FALSE(wrote_settings());
  }
  // From standard input, as a pipeline gives it.
  const std::string good = write_file("good.json", "[" + whole + "," + whole + "]");
  // The unaltered profile is accepted, so the refusals above come from the altered parts.
  EXPECT_EQ(run_redirected("< " + good, {"program", "-"}).exit_code, 0);
}

TEST_F(Safety, OversizedAndSpecialFilesAreRefusedUnread) {
  start(2);
  const std::string huge = temp_file("huge.json");
  std::ofstream(huge).close();
  ASSERT_EQ(truncate(huge.c_str(), 1LL << 30), 0);  // sparse: no gigabyte on disk
  // /dev/zero reports size 0 and never ends, so a check of the file size alone would let it
  // through.
  for (const std::string& path : {huge, std::string("/dev/zero")}) {
    const auto result = run({"program", path});
    EXPECT_EQ(result.exit_code, EX_DATAERR) << path;
    EXPECT_NE(result.err.find("larger than 4 MiB"), std::string::npos) << result.err;
  }

  const std::string fifo = temp_file("fifo.json");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing normally waits for a reader, and there is none here. Replacing it
  // by a rename would leave a regular file, which the S_ISFIFO check below would show.
  const auto result = run({"save", fifo});
  EXPECT_EQ(result.exit_code, EX_CANTCREAT) << result.err;
  struct stat info {};
  ASSERT_EQ(stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(Safety, DryRunChecksAndWritesNothing) {
  start(2);
  DeviceConfig config{};
  config.channel[0] = {1, 1, API_MODE_PULSED, 0, 15, 0.5f, 120, 0};
  config.channel[1] = {2, 1, API_MODE_TRAIN, 4, 0, 1.25f, 80, 600};
  const std::string path = temp_file("profile.json");
  QString error;
  ASSERT_TRUE(profile::saveJsonProfile(QString::fromStdString(path), config, &error));

  sim().controller().clear_log();
  auto result = run({"program", "--dry-run", path});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("would write output 2"), std::string::npos) << result.out;
  result = run({"set", "--output", "1", "--dry-run", "current=2"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The blank after the 2 keeps current=20 or current=2.5 from matching.
  EXPECT_NE(result.out.find("current=2 "), std::string::npos) << result.out;
  EXPECT_FALSE(wrote_settings());

  // A dry run is checked as a real one is.
  EXPECT_EQ(run({"set", "--output", "1", "--dry-run", "current=30"}).exit_code, EX_USAGE);
}

TEST_F(Safety, WhatTheControllerKeepsOtherwiseIsNamed) {
  start(2);
  struct Case {
    std::vector<std::string> assignments;
    const char* message;
  };
  const Case cases[] = {
      {{"mode=pulsed", "repeat=5"}, "output 2 keeps mode=train where mode=pulsed was asked"},
      {{"mode=train", "repeat=1"}, "output 2 keeps mode=pulsed where mode=train was asked"},
      {{"mode=test", "input=1"}, "output 2 keeps input=none where input=1 was asked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> line = {"set", "--output", "2"};
    line.insert(line.end(), c.assignments.begin(), c.assignments.end());
    auto result = run(line);
    EXPECT_EQ(result.exit_code, kExitAdjusted);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    line.push_back("--accept-adjusted");
    EXPECT_EQ(run(line).exit_code, 0);
  }
  // --json reports what is kept.
  const QJsonObject kept =
      run_json({"set", "--output", "2", "--accept-adjusted", "mode=pulsed", "repeat=5"});
  // Only output 2 was addressed, so it is element 0.
  EXPECT_EQ(kept["outputs"].toArray().at(0)["mode"].toInt(), API_MODE_TRAIN);
  EXPECT_EQ(kept["adjusted"].toArray().at(0)["field"].toString(), "mode");

  // The desktop program's Setup is kept as what it is.
  EXPECT_EQ(run({"set", "--output", "2", "mode=Setup"}).exit_code, 0);
  // 0.1 A lies under kSetupCurrentCeiling (0.2), as a Setup record needs; exit status 0 without
  // --accept-adjusted means that no difference was reported.
  EXPECT_EQ(gen2().active_pulse_config(2).current, 0.1f);
}

}  // namespace
