// What a script learns from the exit status: usage, refused values (with
// nothing written), no controller, time-outs and bad profile files.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sysexits.h>

#include <fstream>

#include "cli_fixture.h"

namespace {

using clitest::CliFixture;

// Runs vantorctl with bad input, without a controller or against a simulator with faults, and
// checks the exit status and the message on stderr. Where a command must be refused, the tests
// also go through the opcodes the simulator logged, to show that no write was sent. The log is
// cleared before each such run, because setup commands send the same opcodes. The constants here
// are the requests that these tests look for or make fail.
constexpr uint8_t kSetPulseConfig = 0xAD;
constexpr uint8_t kSavePulseConfig = 0xAF;
constexpr uint8_t kWriteEepromBlock = 0x54;
constexpr uint8_t kTrigger = 0x88;

class ExitCodes : public CliFixture {};

TEST_F(ExitCodes, CommandLinesThatCannotRunAreUsageErrors) {
  // No simulator is started, so these lines must be refused on their words alone. A command that
  // went on to look for a controller would end in EX_UNAVAILABLE instead of EX_USAGE.
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"frobnicate"},
      {"set", "current=1"},
      {"set", "--output", "1"},
      {"set", "--output", "3", "current=1"},
      {"set", "--output", "1", "colour=red"},
      {"set", "--output", "1", "mode=fast"},
      {"set", "--output", "1", "current=-1"},
      {"set", "--output", "1", "pulseWidth=1.5"},
      {"get", "--save"},
      {"list", "--usb", "0"},
      {"--usb", "0", "--host", "127.0.0.1", "info"},
      {"--usb", "50", "info"},
      {"--timeout", "0", "info"},
      {"info", "extra"},
      {"program"},
      {"settings", "slew1=turbo"},
      {"network", "ip=192.168.1"},
      {"network", "mac=00:11:22:33:44:55"},
      {"network", "--factory", "ip=10.0.0.1"},
  };
  for (const auto& line : lines) {
    const auto result = run(line);
    std::string joined;
    for (const std::string& word : line) joined += word + " ";
    EXPECT_EQ(result.exit_code, EX_USAGE) << joined << "\n" << result.err;
    EXPECT_NE(result.err.find("vantorctl: "), std::string::npos) << joined;
    EXPECT_TRUE(result.out.empty()) << joined;
  }
}

TEST_F(ExitCodes, ValuesBeyondTheirLimitsAreRefusedWithNothingWritten) {
  start(2);
  give_output1_a_10A_head();
  // Sets the values that the cases build on: a case that names only the current is judged at a
  // width of 100 µs, and one that names only the width at 1 A.
  ASSERT_EQ(run({"set", "--output", "1", "current=1", "pulseWidth=100"}).exit_code, 0);
  const vantorsim::Gen2PulseConfig before = gen2().active_pulse_config(1);

  struct Case {
    std::vector<std::string> assignments;
    const char* message;
  };
  // The head's I²t is 10 * 10 * 100 = 10000. At 100 µs this allows sqrt(10000 / 100) = 10 A, so 12
  // A is refused; at 1 A it allows 10000 µs, so 20000 is refused. For 60 A the message names the
  // fixed limit of 50 A, which does not depend on the width.
  const Case cases[] = {
      {{"current=12"}, "current=12 A is above its limit of 10 A for a pulse width of 100 µs"},
      {{"pulseWidth=20000"},
       "pulseWidth=20000 µs is above its limit of 10000 µs for a current of 1 A"},
      {{"current=60"}, "current=60 A is above its limit of 50 A"},
      {{"repeat=1001"}, "repeat=1001 is above its limit of 1000"},
      {{"pulseDelay=1001"}, "pulseDelay=1001 µs is above its limit of 1000 µs"},
      // Output 2 fires on the rising edge of input 2.
      {{"input=2", "trigger=falling"}, "two outputs on one input use one edge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignments.back());
    sim().controller().clear_log();
    std::vector<std::string> line = {"set", "--output", "1"};
    line.insert(line.end(), c.assignments.begin(), c.assignments.end());
    const auto result = run(line);
    EXPECT_EQ(result.exit_code, EX_USAGE);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Looking at the opcodes catches what the comparison of the active configuration below cannot:
    // a write to the stored default, or one that repeats the values already there.
    for (uint8_t opcode : opcodes()) {
      EXPECT_NE(opcode, kSetPulseConfig);
      EXPECT_NE(opcode, kSavePulseConfig);
      EXPECT_NE(opcode, kWriteEepromBlock);
    }
    EXPECT_EQ(gen2().active_pulse_config(1), before);
  }
}

TEST_F(ExitCodes, BadProfileFilesWriteNothing) {
  start(2);
  const std::string not_json = temp_file("not.json");
  std::ofstream(not_json) << "[{\"current\": 1,";
  const std::string too_much = temp_file("too-much.json");
  // This file is valid JSON and its first output is acceptable; only the second breaks a limit,
  // with a repeat of 5000 against 1000. That nothing is written shows that both outputs are
  // checked before the first is sent.
  std::ofstream(too_much) << "[{\"current\": 1, \"pulseWidth\": 100}, {\"repeat\": 5000}]";
  const std::pair<std::string, int> cases[] = {
      {not_json, EX_DATAERR}, {too_much, EX_DATAERR}, {temp_file("missing.json"), EX_NOINPUT}};
  for (const auto& [path, code] : cases) {
    SCOPED_TRACE(path);
    sim().controller().clear_log();
    const auto result = run({"program", path});
    EXPECT_EQ(result.exit_code, code) << result.err;
    for (uint8_t opcode : opcodes()) EXPECT_NE(opcode, kSetPulseConfig);
  }
}

// A TCP port on loopback that nothing listens on.
uint16_t closed_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 here, which makes the system choose a free one. getsockname then tells
  // which, and closing the socket leaves it without a listener.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

TEST_F(ExitCodes, NoControllerIsUnavailable) {
  // The child reads its TCP port from this configuration directory. With no simulator started,
  // there is no USB device for it to find either.
  vantorsim::testing::point_tcp_port_setting(config_home(), closed_port());
  for (const auto& where :
       {std::vector<std::string>{"--usb", "0"}, std::vector<std::string>{"--host", "127.0.0.1"}}) {
    std::vector<std::string> line = where;
    line.push_back("info");
    const auto result = run(line);
    EXPECT_EQ(result.exit_code, EX_UNAVAILABLE) << result.err;
    EXPECT_NE(result.err.find("no controller"), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
  }
}

TEST_F(ExitCodes, AnUnansweredRequestIsATimeOut) {
  start(2);
  // USB: the device's read reports a time-out at once.
  sim().controller().set_fault(kTrigger,
                               vantorsim::Fault{vantorsim::FaultKind::ReadFails, 0, "Timeout"});
  auto result = run({"--usb", "0", "trigger", "--output", "1"});
  EXPECT_EQ(result.exit_code, EX_TEMPFAIL);
  EXPECT_NE(result.err.find("TKUSB_READ_TIMEOUT_ERR"), std::string::npos) << result.err;

  // TCP: no answer within the library's 4 s.
  sim().controller().set_fault(kTrigger, vantorsim::Fault{vantorsim::FaultKind::NoAnswer});
  result = run({"--host", "127.0.0.1", "trigger", "--output", "1"});
  EXPECT_EQ(result.exit_code, EX_TEMPFAIL);
  EXPECT_NE(result.err.find("TKTCP_READ_TIMEOUT_ERR"), std::string::npos) << result.err;
}

TEST_F(ExitCodes, TimeoutBoundsTheWholeCommand) {
  start(2);
  // The answer comes within the library's own 4 s, so only the bound of
  // --timeout makes this fail.
  sim().controller().set_fault(kTrigger, vantorsim::Fault{vantorsim::FaultKind::LateAnswer, 3500});
  const auto result = run({"--host", "127.0.0.1", "--timeout", "300", "trigger", "--output", "1"});
  EXPECT_EQ(result.exit_code, EX_TEMPFAIL);
  // A time-out of the library would also exit with EX_TEMPFAIL, so it is this text that shows the
  // 300 ms bound ended the command.
  EXPECT_NE(result.err.find("gave up after 300 ms"), std::string::npos) << result.err;
}

}  // namespace
