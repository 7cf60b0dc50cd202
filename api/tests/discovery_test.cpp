// The network search, run inside a namespace of its own against answers
// from a second namespace.  No packet of these tests leaves the namespaces.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "netns_fixture.h"
#include "vantorlib.h"

namespace {

using apitest::NetnsPair;

// Runs api_get_vantor_addrs in a child process inside a near network namespace, while another
// child in the far namespace plays the controllers. The fixture creates the namespaces,
// start_responder waits until the far side listens, and search then makes the call and brings its
// result back through a pipe. The responder must be listening before the search starts, or the
// question would be lost. Status, addresses, elapsed time and open descriptors are judged in the
// test process, where failed expectations are recorded.
constexpr char kNearAddress[] = "192.168.77.1/24";
constexpr char kFarAddress[] = "192.168.77.2/24";
constexpr char kSecondFarAddress[] = "192.168.77.3/24";
constexpr char kIdentification[] = "Orvanel Vantor 58E sim";

// Takes a bare dotted address, without the /24 of the constants above; text that inet_pton rejects
// gives 0.
uint32_t ipv4(const char* text) {
  in_addr address{};
  inet_pton(AF_INET, text, &address);
  return address.s_addr;  // network byte order, as the search reports it
}

// Crosses a pipe as raw bytes from the child to the test, so it must stay plain data without
// pointers or strings; hence the fixed array of eight. The starting values cannot be taken for a
// real outcome.
struct SearchResult {
  uint16_t status = 0xFFFF;
  uint16_t count = 0xFFFF;
  uint32_t addresses[8] = {};
  long elapsed_ms = -1;
  long descriptors_gained = -1;  // left open by the search
};

// The directory iterator's own descriptor is counted too. That does no harm, because callers use
// the difference of two counts.
long open_descriptors() {
  const std::filesystem::directory_iterator entries("/proc/self/fd");
  return std::distance(begin(entries), end(entries));
}

// What the far side saw of the question.
struct Question {
  char text[16] = {};
  uint32_t source = 0;
  uint32_t destination = 0;
  uint16_t destination_port = 0;
};

struct Reply {
  std::string source;  // local address the answer is sent from
  std::string text;
};

struct ResponderPlan {
  std::vector<Reply> replies;
  // Keeps sending datagrams that are not an identification, as a chatty
  // device on the network would.
  bool chatter = false;
};

// The address is in network byte order, the port in host order. Port 0 lets the kernel choose one,
// and IP_PKTINFO makes it report the destination address of each datagram received.
int bound_udp(uint32_t address, uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = address;
  local.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return -1;
  return fd;
}

// Receives the question with its destination address.
bool receive_question(int fd, Question* question, sockaddr_in* asker, int wait_ms = 20000) {
  pollfd watched{fd, POLLIN, 0};
  // The wait has an end, so a search that never asks cannot hold the child for ever. A short
  // wait_ms also serves to detect that no further question is coming.
  if (poll(&watched, 1, wait_ms) != 1) return false;
  char control[256];
  // One byte less than the buffer is offered, so the zeroed last byte always ends the text.
  iovec data{question->text, sizeof question->text - 1};
  msghdr message{};
  message.msg_name = asker;
  message.msg_namelen = sizeof *asker;
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  if (recvmsg(fd, &message, 0) < 0) return false;
  // The socket is bound to any address, so only this control message tells where the datagram was
  // sent, and thereby whether it was a broadcast.
  for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item)) {
    if (item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_PKTINFO) {
      in_pktinfo info{};
      std::memcpy(&info, CMSG_DATA(item), sizeof info);
      question->destination = info.ipi_addr.s_addr;
    }
  }
  question->source = asker->sin_addr.s_addr;
  return true;
}

void send_from(const std::string& source, const sockaddr_in& to, const std::string& text) {
  // Each answer gets a new socket bound to the wanted local address, which lets one process pose
  // as several controllers. The answer leaves from a port the kernel picks, not from the one that
  // was asked.
  const int fd = bound_udp(ipv4(source.c_str()), 0);
  sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  close(fd);
}

class Discovery : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = namespaces_.create(kNearAddress, kFarAddress);
    // create returns the reason for a failure as text. A machine that does not permit namespaces
    // skips these tests instead of failing them.
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(namespaces_.add_far_address(kSecondFarAddress));
  }

  void TearDown() override {
    // The check matters: kill with -1 would signal every process this user may signal. A running
    // responder may be waiting for a question or chattering without end, so it is killed and then
    // reaped.
    if (responder_ > 0) {
      kill(responder_, SIGKILL);
      apitest::wait_child(responder_);
    }
  }

  // Starts the far side; returns once it listens.  The question it received
  // comes back through question_pipe_.
  void start_responder(const ResponderPlan& plan) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(question_pipe_), 0);
    responder_ = apitest::fork_in_namespace(namespaces_.far(), [&]() {
      close(ready[0]);
      // Bound to any address because a socket bound to one unicast address would not receive the
      // broadcast.
      const int fd = bound_udp(INADDR_ANY, 1235);
      if (fd < 0) return 2;
      if (write(ready[1], "r", 1) != 1) return 3;
      Question question;
      sockaddr_in asker{};
      if (!receive_question(fd, &question, &asker)) return 4;
      question.destination_port = 1235;
      // The question goes into the pipe before the first answer is sent. It waits there until the
      // test calls received_question after the search.
      if (write(question_pipe_[1], &question, sizeof question) != sizeof question) return 5;
      for (const Reply& reply : plan.replies) {
        send_from(reply.source, asker, reply.text);
        // The pause keeps the answers in the order of the plan, which the tests on arrival order
        // depend on.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      while (plan.chatter) {
        send_from("192.168.77.2", asker, "chatter, not a controller");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      return 0;
    });
    // With the parent's copy of the write end closed, a child that dies early makes the read below
    // return 0 instead of blocking.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "responder did not start";
    close(ready[0]);
    close(question_pipe_[1]);
  }

  Question received_question() {
    Question question;
    EXPECT_EQ(read(question_pipe_[0], &question, sizeof question),
              static_cast<ssize_t>(sizeof question));
    close(question_pipe_[0]);
    return question;
  }

  // Runs the search in the near namespace, confined to its veth end unless
  // interfaces says otherwise.
  SearchResult search(uint16_t max, const std::string& interfaces = "") {
    int results[2];
    EXPECT_EQ(pipe(results), 0);
    const std::string confine = interfaces.empty() ? namespaces_.near_link() : interfaces;
    // The child takes the namespace and the environment variable with it, so neither affects the
    // test process or later searches.
    const pid_t child = apitest::fork_in_namespace(namespaces_.near(), [&]() {
      close(results[0]);
      setenv("VANTOR_DISCOVERY_INTERFACES", confine.c_str(), 1);
      SearchResult result;
      // An empty vector may have a null data(), which the call refuses as a missing list, so there
      // is room for at least one address.
      std::vector<uint32_t> addresses(max == 0 ? 1 : max, 0);
      // Counted right before and after the call, so the pipe and other descriptors the child
      // already holds cancel out.
      const long descriptors = open_descriptors();
      const auto start = std::chrono::steady_clock::now();
      result.status = api_get_vantor_addrs(addresses.data(), max, &result.count);
      result.elapsed_ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - start)
                                                .count());
      result.descriptors_gained = open_descriptors() - descriptors;
      for (size_t i = 0; i < 8 && i < result.count; ++i) result.addresses[i] = addresses[i];
      return write(results[1], &result, sizeof result) == sizeof result ? 0 : 1;
    });
    close(results[1]);
    SearchResult result;
    // Blocks until the child has written its result, or ends short if the child exits without one,
    // since the parent's write end is closed.
    EXPECT_EQ(read(results[0], &result, sizeof result), static_cast<ssize_t>(sizeof result));
    close(results[0]);
    EXPECT_EQ(apitest::wait_child(child), 0);
    return result;
  }

  NetnsPair namespaces_;
  pid_t responder_ = -1;
  int question_pipe_[2] = {-1, -1};
};

// A controller that answers again adds nothing: it would crowd the others
// out of a short list.
TEST_F(Discovery, BroadcastsTheQuestionAndListsControllersOnceInArrivalOrder) {
  start_responder({{{"192.168.77.2", "Some other device 1.0"},
                    {"192.168.77.2", kIdentification},
                    {"192.168.77.2", kIdentification},
                    {"192.168.77.3", std::string(kIdentification) + ", the second"},
                    {"192.168.77.2", kIdentification}},
                   false});
  // Of the five answers, the first is no identification and two repeat a controller already
  // listed, which leaves two addresses. The text after the comma does not stop the second
  // controller from being recognised.
  const SearchResult result = search(32);
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(result.count, 2);
  EXPECT_EQ(result.addresses[0], ipv4("192.168.77.2"));
  EXPECT_EQ(result.addresses[1], ipv4("192.168.77.3"));

  const Question question = received_question();
  EXPECT_STREQ(question.text, "*IDN?;");
  EXPECT_EQ(question.source, ipv4("192.168.77.1"));
  // The broadcast address of the /24 network, so the question reaches controllers whose addresses
  // are unknown.
  EXPECT_EQ(question.destination, ipv4("192.168.77.255"));
}

TEST_F(Discovery, FullListStopsTheSearchAtOnce) {
  start_responder({{{"192.168.77.2", kIdentification}, {"192.168.77.3", kIdentification}}, false});
  const SearchResult result = search(1);
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(result.count, 1);
  EXPECT_EQ(result.addresses[0], ipv4("192.168.77.2"));
  EXPECT_LT(result.elapsed_ms, 800);  // no quiet second waited for
  EXPECT_EQ(result.descriptors_gained, 0);
}

TEST_F(Discovery, NoAnswerGivesAnEmptyListAfterAboutOneSecond) {
  start_responder({{}, false});
  const SearchResult result = search(32);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.count, 0);
  EXPECT_GE(result.elapsed_ms, 900);
  EXPECT_LE(result.elapsed_ms, 3000);
}

TEST_F(Discovery, InterfacesOutsideTheConfinementAreNotAsked) {
  start_responder({{{"192.168.77.2", kIdentification}}, false});
  // With no adapter to ask there is nothing to wait for: the search ends early with an empty list
  // and still reports success.
  const SearchResult result = search(32, "no-such-interface");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.count, 0);
  EXPECT_LT(result.elapsed_ms, 500);
}

TEST_F(Discovery, EndlessChatterDoesNotKeepTheSearchGoing) {
  start_responder({{}, true});
  const SearchResult result = search(32);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.count, 0);
  // Datagrams every 100 ms keep a quiet second from ever occurring, so a limit on the whole search
  // has to end it.
  EXPECT_GE(result.elapsed_ms, 9000);
  EXPECT_LE(result.elapsed_ms, 15000);
}

TEST_F(Discovery, FindsTheSimulatedController) {
  // Kept in responder_ so that TearDown stops the simulator as well.
  responder_ =
      apitest::start_discovery_simulator(namespaces_.far(), VANTORSIM_PROGRAM, "192.168.77.2");
  ASSERT_GT(responder_, 0) << "the simulator did not start in the far namespace";
  const SearchResult result = search(32);
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(result.count, 1);
  EXPECT_EQ(result.addresses[0], ipv4("192.168.77.2"));
}

// Three adapters, the controllers behind the later ones answering first:
// the search takes the one quiet second of a single adapter, and the list
// still goes adapter by adapter, each in the order its controllers answered.
TEST_F(Discovery, SearchesAllAdaptersAtOnceAndKeepsTheirOrder) {
  const std::string second = namespaces_.add_link("192.168.78.1/24", "192.168.78.2/24");
  const std::string third = namespaces_.add_link("192.168.79.1/24", "192.168.79.2/24");
  ASSERT_FALSE(second.empty() || third.empty());
  // Every question that comes within 300 ms of the first of a round is
  // answered, from the last network to the first; a search of one adapter
  // after another gets one question a round.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  responder_ = apitest::fork_in_namespace(namespaces_.far(), [&] {
    const int fd = bound_udp(INADDR_ANY, 1235);
    if (fd < 0 || write(ready[1], "r", 1) != 1) return 2;
    for (;;) {
      std::vector<std::pair<uint32_t, sockaddr_in>> round;  // network's third octet, asker
      Question question;
      sockaddr_in asker{};
      if (!receive_question(fd, &question, &asker)) return 0;
      // The first question of a round may take the full default wait; up to two more are collected
      // as long as each follows within 300 ms.
      do {
        round.emplace_back(ntohl(question.destination) >> 8 & 0xFF, asker);
      } while (round.size() < 3 && receive_question(fd, &question, &asker, 300));
      // Sorting through reverse iterators with a less-than comparison leaves the highest network
      // first: 79, 78, 77.
      std::sort(round.rbegin(), round.rend(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [network, to] : round) {
        const std::string prefix = "192.168." + std::to_string(network) + ".";
        // Address 3 answers before address 2, so the expected list tells arrival order from
        // numeric order within one adapter.
        if (network == 77) send_from(prefix + "3", to, kIdentification);
        send_from(prefix + "2", to, kIdentification);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
  });
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "responder did not start";
  close(ready[0]);

  const SearchResult result = search(32, namespaces_.near_link() + "," + second + "," + third);
  EXPECT_EQ(result.status, 0);
  ASSERT_EQ(result.count, 4);
  // The answers arrive as 79.2, 78.2, 77.3, 77.2, while the list has to follow the adapters as
  // named in the search: 77.3, 77.2, 78.2, 79.2.
  EXPECT_EQ(result.addresses[0], ipv4("192.168.77.3"));
  EXPECT_EQ(result.addresses[1], ipv4("192.168.77.2"));
  EXPECT_EQ(result.addresses[2], ipv4("192.168.78.2"));
  EXPECT_EQ(result.addresses[3], ipv4("192.168.79.2"));
  EXPECT_LT(result.elapsed_ms, 2200);  // one adapter after another: over 3 s
  EXPECT_EQ(result.descriptors_gained, 0);
}

TEST(DiscoveryArguments, MissingListIsRefused) {
  // Starts at 7 to show that a refused call still sets the count to 0.
  uint16_t count = 7;
  EXPECT_EQ(api_get_vantor_addrs(nullptr, 32, &count), 65014);
  EXPECT_EQ(count, 0);
  uint32_t addresses[1];
  EXPECT_EQ(api_get_vantor_addrs(addresses, 1, nullptr), 65014);
}

}  // namespace
