/*
 * Checks that text splits into a host and an optional port, with 0 reported when no port is given,
 * and that malformed text is refused.
 */
#include "common/host_port.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HostPort, SplitsAnOptionalPortOffTheAddress) {
  struct Case {
    const char* text;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", 0},
      {"127.0.0.1:1240", "127.0.0.1", 1240},
      {"line-4.example:65535", "line-4.example", 65535},
  };
  for (const Case& c : cases) {
    char host[common::kHostTextSize];
    // Starts nonzero, so a case without a port shows that 0 is written and not left over.
    uint16_t port = 99;
    ASSERT_TRUE(common::split_host_port(c.text, host, &port)) << c.text;
    EXPECT_EQ(std::string(host), c.host);
    EXPECT_EQ(port, c.port);
  }
}

TEST(HostPort, RefusesWhatIsNoIpv4AddressAndPort) {
  // With kHostTextSize characters there is no room left for the terminating zero in the host
  // buffer.
  const std::string too_long(common::kHostTextSize, 'a');
  for (const char* text :
       {"", ":1240", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:12a",
        "127.0.0.1:99999999999", "[::1]:1240", "::1", "fe80::1", too_long.c_str()}) {
    char host[common::kHostTextSize];
    uint16_t port = 0;
    EXPECT_FALSE(common::split_host_port(text, host, &port)) << text;
  }
}

}  // namespace
