// vantorctl list's network search, run inside a namespace of its own against
// a simulated controller in a second one.  No packet leaves the namespaces.
#include <QJsonArray>

#include "../../api/tests/netns_fixture.h"
#include "cli_fixture.h"

namespace {

// The simulator in the far namespace, once it has said that it is ready;
// -1 when it did not start.
pid_t start_responder(const std::string& far_namespace, const char* address) {
  int output[2];
  if (pipe(output) != 0) return -1;
  const pid_t child = apitest::fork_in_namespace(far_namespace, [&] {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    execl(VANTORSIM_PROGRAM, VANTORSIM_PROGRAM, "--generation", "2", "--port", "0", "--address",
          address, "--discovery", static_cast<char*>(nullptr));
    return 127;
  });
  close(output[1]);
  std::string seen;
  pollfd watched{output[0], POLLIN, 0};
  while (seen.find("ready") == std::string::npos && poll(&watched, 1, 10000) == 1) {
    char buffer[256];
    const ssize_t got = read(output[0], buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<size_t>(got));
  }
  close(output[0]);
  if (seen.find("ready") != std::string::npos) return child;
  kill(child, SIGKILL);
  apitest::wait_child(child);
  return -1;
}

class ListSearch : public clitest::CliFixture {};

TEST_F(ListSearch, FindsTheControllerOnTheNamedInterface) {
  apitest::NetnsPair namespaces;
  const std::string why = namespaces.create("192.168.78.1/24", "192.168.78.2/24");
  if (!why.empty()) GTEST_SKIP() << why;
  const pid_t responder = start_responder(namespaces.far(), "192.168.78.2");
  ASSERT_GT(responder, 0) << "the simulator did not start in the far namespace";

  const auto result = run({"list", "--no-usb", "--interface", namespaces.near_link(), "--json"},
                          {"ip", "netns", "exec", namespaces.near()});
  kill(responder, SIGTERM);
  apitest::wait_child(responder);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result.out));
  const QJsonArray found = document["network"].toArray();
  ASSERT_EQ(found.size(), 1) << result.out;
  EXPECT_EQ(found[0].toString(), "192.168.78.2");
  EXPECT_TRUE(document["usb"].toArray().isEmpty());
}

}  // namespace
