// The discovery responder on loopback: which datagrams it answers, and with
// what.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "sim_test_model.h"
#include "vantorsim/simulator.h"

namespace {

// The reply to one datagram, empty when none came within the time.
std::string ask(uint16_t port, const std::string& question, int milliseconds) {
  // A fresh socket for each question gets its own local port from the system, so a late reply to
  // one question is not taken for the answer to the next.
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(fd, question.data(), question.size(), 0, reinterpret_cast<sockaddr*>(&where),
           sizeof where);
  // Stays empty on a timeout and on a failed receive alike, so an expected "" means only that no
  // text came back.
  std::string reply;
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, milliseconds) > 0) {
    char buffer[512];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) reply.assign(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return reply;
}

TEST(SimDiscovery, AnswersOnlyTheExactQuestion) {
  auto model = std::make_unique<simtest::TestModel>();
  model->reply = "Orvanel Vantor 58E,T0001";
  vantorsim::SimulatorOptions options;
  options.discovery = true;
  // Port 0 leaves the choice of a free port to the system, which is why the test asks the
  // simulator for the real one afterwards.
  options.discovery_port = 0;
  vantorsim::Simulator sim(std::move(model), options);
  ASSERT_NE(sim.discovery_port(), 0);

  EXPECT_EQ(ask(sim.discovery_port(), "*IDN?;", 2000), "Orvanel Vantor 58E,T0001");
  struct Case {
    const char* name;
    std::string question;
  };
  // The explicit length 7 takes in the literal's closing NUL, giving the six accepted characters
  // plus a zero byte. Without it the string would stop at the NUL and be the accepted question
  // itself.
  const Case ignored[] = {
      {"no semicolon", "*IDN?"},
      {"with a terminator", std::string("*IDN?;", 7)},
      {"something after it", "*IDN?;*IDN?;"},
      {"another question", "*RST?;"},
  };
  for (const Case& c : ignored) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ask(sim.discovery_port(), c.question, 300), "");
  }
}

}  // namespace
