// What the command-group tests share: reading the simulator's log of
// requests, the faults they arm, and a fixture that runs a test once over
// TCP and once over USB on port 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace cmdset_test

#define CMDSET_ON_EACH_TRANSPORT(suite)                                              \
  INSTANTIATE_TEST_SUITE_P(Transports, suite, ::testing::Values(true, false), \
                           ::cmdset_test::transport_name)
