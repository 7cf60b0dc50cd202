// Peers and settings that try to hold a caller: a controller streaming
// answers that belong to nobody, and a FIFO where a settings value belongs.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "common/bytes.h"
#include "common/crc.h"
#include "gen1_fixture.h"
#include "kdx8.h"
#include "vantorsim/loopback_listener.h"

namespace {

using gen1test::elapsed_ms;

constexpr uint8_t kPort = 3;
constexpr int kStatusBudgetMs = 4000;

// A valid status answer under a sequence number no first request uses.
std::vector<uint8_t> foreign_status_answer() {
  std::vector<uint8_t> frame(120, 0);
  frame[0] = 0x5C;
  frame[1] = 0x80;
  frame[2] = 0x01;
  frame[5] = 4;
  common::store_be16(frame.data() + 118, common::crc16_arc(frame.data(), 118));
  return frame;
}

// Accepts one client and sends it foreign answers as fast as it takes them,
// until told to stop or stop_after_ms: from the start, so that the flush
// before the request meets them, or from the first request on.
class StreamingPeer {
 public:
  StreamingPeer(int stop_after_ms, bool from_the_start) : from_the_start_(from_the_start) {
    listener_ = vantorsim::testing::listen_on_loopback(0, 1);
    if (listener_ < 0) throw std::runtime_error("listener");
    port_ = vantorsim::testing::bound_port(listener_);
    thread_ = std::thread([this, stop_after_ms] { serve(stop_after_ms); });
  }
  ~StreamingPeer() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  uint16_t port() const { return port_; }

 private:
  void serve(int stop_after_ms) {
    int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    uint8_t request_byte = 0;
    if (!from_the_start_ && recv(client, &request_byte, 1, 0) != 1) {
      close(client);
      return;
    }
    // Many frames per send keep the client's input full at every read.
    std::vector<uint8_t> frame = foreign_status_answer();
    std::vector<uint8_t> batch;
    for (int i = 0; i < 256; ++i) batch.insert(batch.end(), frame.begin(), frame.end());
    auto start = std::chrono::steady_clock::now();
    while (!stop_ && elapsed_ms(start) < stop_after_ms) {
      if (send(client, batch.data(), batch.size(), MSG_NOSIGNAL) < 0) break;
    }
    close(client);
  }

  bool from_the_start_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Foreign answers after the request are skipped until the budget is spent.
// Streamed from the start, the bounded flush may stop inside a frame, so the
// next read meets the middle of one and is refused at once; either way the
// call keeps its budget.
class KadrelwireStreamingPeer : public ::testing::TestWithParam<bool> {};

TEST_P(KadrelwireStreamingPeer, ForeignAnswersDoNotStretchTheBudget) {
  const bool from_the_start = GetParam();
  const std::string& config = gen1test::config_home();
  StreamingPeer peer(4 * kStatusBudgetMs, from_the_start);
  vantorsim::testing::point_tcp_port_setting(config, peer.port());
  ASSERT_EQ(kdx8_connect(kPort, gen1test::kProduct, "127.0.0.1"), 0);
  uint32_t word = 7;
  auto start = std::chrono::steady_clock::now();
  uint16_t status = kdx8_status(kPort, &word);
  int64_t took = elapsed_ms(start);
  if (from_the_start) {
    EXPECT_TRUE(status == KDX8_TIMEOUT_ERR || status == KDX8_BAD_RESPONSE_ERR) << status;
  } else {
    EXPECT_EQ(status, KDX8_TIMEOUT_ERR);
    EXPECT_GE(took, kStatusBudgetMs - 100);
  }
  EXPECT_LE(took, kStatusBudgetMs + 1500);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(kdx8_shutdown(kPort), 0);
  EXPECT_LE(elapsed_ms(start), 1500) << "the close waits out a peer that keeps sending";
}

INSTANTIATE_TEST_SUITE_P(Streams, KadrelwireStreamingPeer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param_info) {
                           return param_info.param ? "FromTheStart" : "AfterTheRequest";
                         });

// The open of a FIFO would wait for a writer, and its read for data.
TEST(KadrelwireHostilePeer, FifoInPlaceOfTheTcpPortIsNotRead) {
  const std::string& config = gen1test::config_home();
  const std::string value =
      vantorsim::testing::setting_path(config, vantorsim::testing::kTcpSettingsKey, "TCP Port");
  vantorsim::testing::point_tcp_port_setting(config, 1);  // makes the folders
  ASSERT_EQ(unlink(value.c_str()), 0);
  ASSERT_EQ(mkfifo(value.c_str(), 0600), 0);
  auto connecting = std::async(std::launch::async,
                               [] { return kdx8_connect(kPort, gen1test::kProduct, "127.0.0.1"); });
  bool returned = connecting.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
  if (!returned) {
    // Releases the blocked open and read so that the test can end.
    int writer = open(value.c_str(), O_WRONLY);
    close(writer);
  }
  EXPECT_TRUE(returned) << "kdx8_connect blocked on the FIFO";
  uint16_t status = connecting.get();
  if (status == 0) kdx8_shutdown(kPort);
  unlink(value.c_str());
}

}  // namespace
