// vantorctl list's network search, run inside a namespace of its own against
// a simulated controller in a second one.  No packet leaves the namespaces.
#include <QJsonArray>

#include "cli_fixture.h"
#include "netns_fixture.h"

namespace {

class ListSearch : public clitest::CliFixture {};

TEST_F(ListSearch, FindsTheControllerOnTheNamedInterface) {
  apitest::NetnsPair namespaces;
  const std::string why = namespaces.create("192.168.78.1/24", "192.168.78.2/24");
  if (!why.empty()) GTEST_SKIP() << why;
  const pid_t responder = apitest::start_discovery_simulator(namespaces.far(), VANTORSIM_PROGRAM,
                                                             "192.168.78.2", "1234");
  ASSERT_GT(responder, 0) << "the simulator did not start in the far namespace";

  const auto result = run({"list", "--no-usb", "--interface", namespaces.near_link(), "--json"},
                          {"ip", "netns", "exec", namespaces.near()});
  kill(responder, SIGTERM);
  apitest::wait_child(responder);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result.out));
  const QJsonArray found = document["network"].toArray();
  ASSERT_EQ(found.size(), 1) << result.out;
  // The follow-up read at the stored TCP port (1234 unless changed) names it.
  EXPECT_EQ(found[0]["address"].toString(), "192.168.78.2");
  EXPECT_EQ(found[0]["model"].toString(), "Vantor 58E");
  EXPECT_EQ(found[0]["serial"].toString(), "E5800123");
  EXPECT_TRUE(document["usb"].toArray().isEmpty());
}

}  // namespace
