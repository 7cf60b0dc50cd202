// What the command-group tests share: reading the simulator's log of
// requests, the faults they arm, a fixture that runs a test once over TCP
// and once over USB on port 0, and one that checks a table of exports
// against the exact TCP frames they send.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim_fixture.h"
#include "vantorsim/controller.h"
#include "vantorsim/model.h"

namespace cmdset_test {

using Bytes = std::vector<uint8_t>;

inline uint8_t opcode_of(const vantorsim::LoggedRequest& request) { return request.bytes.at(1); }

// A TCP frame without its report byte, opcode and check byte; a USB report
// without its report ID and opcode, padding included.
inline Bytes payload_of(const vantorsim::LoggedRequest& request) {
  size_t end = request.bytes.size() - (request.transport == vantorsim::Transport::Tcp ? 1 : 0);
  return Bytes(request.bytes.begin() + 2, request.bytes.begin() + static_cast<long>(end));
}

// The first n payload bytes, for USB reports whose padding does not matter.
inline Bytes payload_head(const vantorsim::LoggedRequest& request, size_t n) {
  Bytes payload = payload_of(request);
  payload.resize(n);
  return payload;
}

inline vantorsim::Fault error_fault(uint16_t status, int count = -1) {
  vantorsim::Fault fault;
  fault.kind = vantorsim::FaultKind::ErrorResponse;
  fault.value = status;
  fault.count = count;
  return fault;
}

inline vantorsim::Fault late_answer(int delay_ms) {
  vantorsim::Fault fault;
  fault.kind = vantorsim::FaultKind::LateAnswer;
  fault.value = delay_ms;
  return fault;
}

inline std::string transport_name(const ::testing::TestParamInfo<bool>& param_info) {
  return param_info.param ? "Tcp" : "Usb";
}

// GetParam() is true for TCP.
class OnEachTransport : public SimFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    ASSERT_EQ(0, GetParam() ? connect_tcp(0) : open_usb(0));
  }
  bool tcp() const { return GetParam(); }
};

// One export call and the request it must send.  The whole payload is
// compared, which only a TCP frame has without padding.
struct RequestCase {
  const char* name;
  std::function<uint16_t()> call;
  uint8_t opcode;
  Bytes payload;
};

class TcpRequests : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    ASSERT_EQ(0, connect_tcp(0));
  }

  template <size_t N>
  void expect_each_sends(const RequestCase (&cases)[N]) {
    for (const RequestCase& c : cases) {
      SCOPED_TRACE(c.name);
      controller().clear_log();
      EXPECT_EQ(0, c.call());
      auto log = requests();
      ASSERT_EQ(1u, log.size());
      EXPECT_EQ(c.opcode, opcode_of(log[0]));
      EXPECT_EQ(c.payload, payload_of(log[0]));
    }
  }
};

}  // namespace cmdset_test

#define CMDSET_ON_EACH_TRANSPORT(suite)                                       \
  INSTANTIATE_TEST_SUITE_P(Transports, suite, ::testing::Values(true, false), \
                           ::cmdset_test::transport_name)
