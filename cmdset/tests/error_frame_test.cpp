// An error response that carries status 0 is still an error response: the
// command must fail with the library's own status and decode nothing from
// it, and the port must serve the next command, over both transports.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace {

using vantorsim::Fault;
using vantorsim::FaultKind;
using vantorsim::Transport;

constexpr uint8_t kGetErrorOpcode = 0x9A;

class CmdsetErrorFrame : public cmdset_test::SimFixture,
                         public ::testing::WithParamInterface<Transport> {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    ASSERT_EQ(0, open_on(GetParam()));
  }
};

TEST_P(CmdsetErrorFrame, ZeroStatusIsAnInvalidResponseNotSuccess) {
  controller().set_fault(kGetErrorOpcode, Fault{FaultKind::ErrorResponse, 0, "", 1});
  // Read as a success, the error frame's check byte would become the count.
  uint16_t code = 0xBEEF;
  uint8_t count = 0xAA;
  EXPECT_EQ(TKCMDSET_INVALID_RESPONSE_ERR, tkcmdset_get_error(0, &code, &count));
  EXPECT_EQ(0xBEEF, code);
  EXPECT_EQ(0xAA, count);

  ASSERT_EQ(0, tkcmdset_get_error(0, &code, &count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(GetParam() == Transport::Tcp ? 1u : 0u, fail_count());
}

INSTANTIATE_TEST_SUITE_P(Transports, CmdsetErrorFrame,
                         ::testing::Values(Transport::Tcp, Transport::Usb),
                         vantorsim::transport_test_name<::testing::TestParamInfo<Transport>>);

}  // namespace
