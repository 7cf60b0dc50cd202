/*
 * Drives the stream socket helpers over real descriptors. A fixture gives each of its tests a
 * fresh local socket pair: one end goes to the helper, the other plays a peer that writes, hangs
 * up or stays silent. Short deadlines appear where the deadline itself must end the call, long
 * ones where data or a hang-up should end it first. The connect test needs an address and port, so
 * it uses a loopback listener instead.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/stream_socket.h"

namespace {

using common::Deadline;
using common::StreamResult;

// Both ends of a local stream; [0] is the side under test.
class StreamPair : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0); }
  void TearDown() override {
    for (int& end : ends_)
      if (end >= 0) ::close(end);
  }
  void peer_writes(size_t length) {
    std::vector<uint8_t> data(length, 0x5A);
    // Nobody reads during this send, so length must fit the socket's buffering; the largest use is
    // 64 * 512 + 100 = 32868 bytes.
    ASSERT_EQ(::send(ends_[1], data.data(), length, 0), static_cast<ssize_t>(length));
  }
  void peer_hangs_up() {
    ::close(ends_[1]);
    // Keeps TearDown from closing the same descriptor number twice.
    ends_[1] = -1;
  }
  int mine() const { return ends_[0]; }
  int theirs() const { return ends_[1]; }

 private:
  int ends_[2] = {-1, -1};
};

TEST_F(StreamPair, DropPendingEmptiesTheSocketButStopsAfterItsBound) {
  EXPECT_EQ(common::drop_pending(mine(), Deadline(1000)), StreamResult::Ok);
  peer_writes(100);
  EXPECT_EQ(common::drop_pending(mine(), Deadline(1000)), StreamResult::Ok);
  uint8_t byte = 0;
  // The peer is still connected, so a recv without MSG_DONTWAIT would block on the empty socket.
  EXPECT_LT(::recv(mine(), &byte, 1, MSG_DONTWAIT), 0);

  // More than 64 reads of 512 bytes are waiting: the rest stays for later.
  peer_writes(64 * 512 + 100);
  EXPECT_EQ(common::drop_pending(mine(), Deadline(1000)), StreamResult::Ok);
  EXPECT_EQ(::recv(mine(), &byte, 1, MSG_DONTWAIT), 1);
}

TEST_F(StreamPair, DropPendingReportsAHangUp) {
  peer_hangs_up();
  EXPECT_EQ(common::drop_pending(mine(), Deadline(1000)), StreamResult::Closed);
}

TEST_F(StreamPair, ReceiveExactWaitsForEveryByteWithinTheDeadline) {
  uint8_t data[8] = {};
  peer_writes(8);
  EXPECT_EQ(common::receive_exact(mine(), data, sizeof data, Deadline(1000)), StreamResult::Ok);
  EXPECT_EQ(data[7], 0x5A);

  peer_writes(3);
  EXPECT_EQ(common::receive_exact(mine(), data, sizeof data, Deadline(50)), StreamResult::TimedOut);

  // Even if the three bytes before the timeout were still queued, three more make six, short of
  // eight, so only the hang-up can end this call.
  peer_writes(3);
  peer_hangs_up();
  EXPECT_EQ(common::receive_exact(mine(), data, sizeof data, Deadline(1000)), StreamResult::Closed);
}

TEST_F(StreamPair, ReceiveSomeTakesWhatHasArrivedWithoutWaitingForMore) {
  uint8_t data[16] = {};
  size_t got = 0;
  peer_writes(5);
  EXPECT_EQ(common::receive_some(mine(), data, sizeof data, Deadline(1000), &got),
            StreamResult::Ok);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(common::receive_some(mine(), data, sizeof data, Deadline(20), &got),
            StreamResult::TimedOut);
}

TEST_F(StreamPair, DrainEndsAtTheHangUpOrTheDeadline) {
  peer_writes(10);
  // The peer stays open here, so the drain runs to its deadline, which counts as Ok just as the
  // hang-up below does.
  EXPECT_EQ(common::drain_until_closed(mine(), Deadline(20)), StreamResult::Ok);
  peer_writes(10);
  peer_hangs_up();
  EXPECT_EQ(common::drain_until_closed(mine(), Deadline(5000)), StreamResult::Ok);
}

TEST_F(StreamPair, DrainLeavesAPeerThatNeverStopsSending) {
  std::atomic<bool> stop{false};
  std::thread chatter([&] {
    const uint8_t byte = 0;
    // The send does not wait, so a buffer that fills once the drain has returned cannot hold this
    // thread and hang the join.
    while (!stop) {
      ::send(theirs(), &byte, 1, MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(common::drain_until_closed(mine(), Deadline(100)), StreamResult::Ok);
  auto took = std::chrono::steady_clock::now() - start;
  // The thread uses stop and the peer's descriptor, so it must end before either goes away.
  stop = true;
  chatter.join();
  EXPECT_LT(took, std::chrono::seconds(2));
}

TEST(StreamConnect, ResolvesAndConnectsOverLoopback) {
  uint32_t address = 0;
  EXPECT_EQ(common::resolve_ipv4("", &address), StreamResult::BadHost);
  EXPECT_EQ(common::resolve_ipv4(nullptr, &address), StreamResult::BadHost);
  ASSERT_EQ(common::resolve_ipv4("127.0.0.1", &address), StreamResult::Ok);
  // The address is in network byte order and goes into sin_addr unchanged, while ports are
  // converted with ntohs.
  EXPECT_EQ(address, htonl(INADDR_LOOPBACK));

  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = address;
  socklen_t size = sizeof local;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  // The bind left the port at 0, so the system chose a free one; it is read back here.
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size), 0);

  int socket = -1;
  // No accept is needed: the system completes the handshake for a connection waiting in the listen
  // queue.
  ASSERT_EQ(common::connect_stream(address, ntohs(local.sin_port), 1000, &socket),
            StreamResult::Ok);
  ::close(socket);
  ::close(listener);

  // The port was just freed, so nothing listens there now.
  socket = -1;
  EXPECT_EQ(common::connect_stream(address, ntohs(local.sin_port), 1000, &socket),
            StreamResult::ConnectFailed);
  EXPECT_EQ(socket, -1);
}

}  // namespace
