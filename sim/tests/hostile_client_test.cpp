// Clients that would make the simulator grow or spin: pipelining without
// reading, a log that never ends, and a process out of descriptors.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "sim_test_model.h"
#include "tcp_client.h"
#include "vantorsim/simulator.h"

namespace {

using simtest::tcp_request;
using Bytes = std::vector<uint8_t>;

int connected_socket(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in where = simtest::loopback_address(port);
  ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
  pollfd writable{fd, POLLOUT, 0};
  ::poll(&writable, 1, 2000);
  return fd;
}

int64_t process_cpu_ms() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

class SimHostileClient : public ::testing::Test {
 protected:
  vantorsim::Simulator sim{std::make_unique<simtest::TestModel>()};
};

// The simulator stops reading from a client whose answers pile up, so the
// client's sends stall long before it has sent much.
TEST_F(SimHostileClient, PipelinedRequestsWithoutReadingStallTheClient) {
  constexpr size_t kLimit = 32u << 20;
  int fd = connected_socket(sim.tcp_port());
  Bytes batch;
  for (int i = 0; i < 4096; ++i) {
    Bytes one = tcp_request(0x02, 1, 2);
    batch.insert(batch.end(), one.begin(), one.end());
  }
  size_t sent = 0;
  while (sent < kLimit) {
    ssize_t n = ::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    pollfd writable{fd, POLLOUT, 0};
    if (::poll(&writable, 1, 500) == 0) break;  // stalled
  }
  std::printf("the client stalled after %zu bytes of requests\n", sent);
  EXPECT_LT(sent, kLimit) << "the simulator kept taking requests it could not answer";
  ::close(fd);
}

TEST_F(SimHostileClient, LogKeepsOnlyTheLatestRequests) {
  constexpr size_t kMax = vantorsim::Controller::kMaxLoggedRequests;
  vantorsim::Reply reply;
  for (size_t i = 0; i < kMax + 10; ++i) {
    Bytes request = tcp_request(0x02, static_cast<uint8_t>(i), 0);
    sim.controller().exchange(vantorsim::Transport::Tcp, request.data(), request.size(), &reply);
  }
  EXPECT_EQ(sim.controller().request_count(), kMax);
  EXPECT_EQ(sim.controller().requests().back().bytes,
            tcp_request(0x02, static_cast<uint8_t>(kMax + 9), 0));
}

// A client waiting to be accepted while no descriptor is free keeps the
// listener readable; the loop must wait instead of spinning, and serve the
// client once descriptors are back.
TEST_F(SimHostileClient, OutOfDescriptorsTheLoopWaitsAndRecovers) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 256;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::vector<int> burnt;
  for (int fd; (fd = ::dup(client)) >= 0;) burnt.push_back(fd);

  sockaddr_in where = simtest::loopback_address(sim.tcp_port());
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
  int64_t cpu_before = process_cpu_ms();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int64_t cpu_used = process_cpu_ms() - cpu_before;
  std::printf("out of descriptors: %lld ms of CPU in 500 ms\n", static_cast<long long>(cpu_used));

  for (int fd : burnt) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_LT(cpu_used, 150) << "the poll loop spun on the listener";

  Bytes request = tcp_request(0x02, 1, 2);
  ASSERT_EQ(::send(client, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  pollfd answered{client, POLLIN, 0};
  EXPECT_EQ(::poll(&answered, 1, 2000), 1) << "the waiting client was never served";
  ::close(client);
}

}  // namespace
