// Faults through the one interface over both generations: a command that
// fails passes the generation's own status on in time and leaves the port
// working, and a controller that goes away and comes back is opened again
// on its own generation.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include <kdx8.h>

#include "api_fixture.h"

namespace {

using apitest::elapsed_ms;
using vantorsim::Fault;
using vantorsim::FaultKind;
using vantorsim::Transport;

constexpr int kTimeoutMs = 4000;
constexpr int kMarginMs = 1000;

struct ApiCase {
  const char* name;
  int generation;
  Transport transport;
  uint8_t status_opcode;
  uint16_t timeout_status;  // what a status command without an answer gives
};

void PrintTo(const ApiCase& c, std::ostream* out) { *out << c.name; }

const ApiCase kCases[] = {
    {"Gen2Tcp", 2, Transport::Tcp, 0x02, TKTCP_READ_TIMEOUT_ERR},
    {"Gen2Usb", 2, Transport::Usb, 0x02, TKUSB_READ_TIMEOUT_ERR},
    {"Gen1Tcp", 1, Transport::Tcp, 0x01, KDX8_TIMEOUT_ERR},
    {"Gen1Usb", 1, Transport::Usb, 0x01, KDX8_TIMEOUT_ERR},
};

// The controller is served on a TCP port of its own choosing the first
// time and on the same port when it comes back, as a real one would be.
class ApiFaults : public apitest::ApiFixture, public ::testing::WithParamInterface<ApiCase> {
 protected:
  void TearDown() override {
    api_shutdown(0);
    ApiFixture::TearDown();
  }

  vantorsim::Simulator& start(uint16_t tcp_port = 0) {
    vantorsim::SimulatorOptions options = sim_options();
    options.usb_name = "device0";
    options.tcp_port = tcp_port;
    std::unique_ptr<vantorsim::Model> model;
    if (GetParam().generation == 2) {
      model = vantorsim::make_gen2_model();
    } else {
      model = vantorsim::make_gen1_model();
    }
    vantorsim::Simulator& simulator = start_simulator(std::move(model), options);
    point_tcp_setting_at_simulator();
    return simulator;
  }

  // Not the fixture's connect(): it is also called while no simulator runs.
  uint16_t open() {
    return GetParam().transport == Transport::Tcp ? api_connect(0, apitest::kProduct, "127.0.0.1")
                                                  : api_init(0, apitest::kProduct, nullptr);
  }
};

TEST_P(ApiFaults, UnansweredCommandGivesTheGenerationsStatusThenThePortWorks) {
  const ApiCase& c = GetParam();
  start();
  ASSERT_EQ(0, open());
  controller().set_fault(c.status_opcode, Fault{FaultKind::NoAnswer, 0, "", 1});
  auto start_time = std::chrono::steady_clock::now();
  EXPECT_EQ(c.timeout_status, api_get_status(0));
  int64_t took = elapsed_ms(start_time);
  EXPECT_GE(took, kTimeoutMs - 100);
  EXPECT_LE(took, kTimeoutMs + kMarginMs);
  EXPECT_EQ(0, api_get_status(0));
  EXPECT_EQ(c.generation, api_connected_device(0));
}

TEST_P(ApiFaults, ControllerThatComesBackIsOpenedOnItsGeneration) {
  const uint16_t tcp_port = start().tcp_port();
  ASSERT_EQ(0, open());
  stop_simulator();

  auto away = std::chrono::steady_clock::now();
  while (elapsed_ms(away) < 2500) {
    auto start_time = std::chrono::steady_clock::now();
    EXPECT_NE(0, api_get_status(0));
    EXPECT_LE(elapsed_ms(start_time), kTimeoutMs + kMarginMs);
    start_time = std::chrono::steady_clock::now();
    EXPECT_NE(0, open());
    EXPECT_LE(elapsed_ms(start_time), 5000 + kMarginMs);  // the longer connect time-out
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  start(tcp_port);
  ASSERT_EQ(0, open());
  EXPECT_EQ(0, api_get_status(0));
  EXPECT_EQ(GetParam().generation, api_connected_device(0));
}

INSTANTIATE_TEST_SUITE_P(Backends, ApiFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ApiCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
