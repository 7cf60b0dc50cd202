// Which controller a port opens, and what opening refuses.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "gen1_fixture.h"
#include "kdx8.h"
#include "vantorsim/gen2_model.h"

namespace {

using gen1test::kProduct;

vantorsim::Gen1Options with_serial(const std::string& serial) {
  vantorsim::Gen1Options options;
  options.serial = serial;
  return options;
}

std::string serial_of(uint8_t port) {
  char text[KDX8_ID_TEXT_SIZE] = "";
  EXPECT_EQ(kdx8_serial_number(port, text), 0);
  return text;
}

TEST(KadrelwireOpen, PortsCountTheControllersInEnumerationOrder) {
  gen1test::Gen1Simulator first(with_serial("K-FIRST"), "device0");
  gen1test::Gen1Simulator second(with_serial("K-SECOND"), "device1");

  ASSERT_EQ(kdx8_init_ex(0, kProduct, nullptr), 0);
  EXPECT_EQ(serial_of(0), "K-FIRST");
  ASSERT_EQ(kdx8_init_ex(1, kProduct, ""), 0);
  EXPECT_EQ(serial_of(1), "K-SECOND");
  EXPECT_EQ(kdx8_init_ex(2, kProduct, nullptr), KDX8_DEVICE_NOT_FOUND_ERR);

  // A serial number picks its controller when it comes before the port's
  // position; one that matches nothing falls back to the position.
  ASSERT_EQ(kdx8_init_ex(1, kProduct, "K-FIRST"), 0);
  EXPECT_EQ(serial_of(1), "K-FIRST");
  ASSERT_EQ(kdx8_init_ex(0, kProduct, "nobody"), 0);
  EXPECT_EQ(serial_of(0), "K-FIRST");

  EXPECT_EQ(kdx8_init_ex(0, "Another Product", nullptr), KDX8_DEVICE_NOT_FOUND_ERR);
  uint32_t word = 0;
  EXPECT_EQ(kdx8_status(0, &word), KDX8_PORT_NOT_OPEN_ERR);  // the failed open closed it
  EXPECT_EQ(kdx8_shutdown(1), 0);
}

TEST(KadrelwireOpen, SecondGenerationControllersAreNotOpened) {
  gen1test::Gen1Simulator other(vantorsim::make_gen2_model(), "device0");
  EXPECT_EQ(kdx8_init_ex(0, kProduct, nullptr), KDX8_DEVICE_NOT_FOUND_ERR);
}

TEST(KadrelwireOpen, RefusedConnectionIsReported) {
  // A loopback port nobody listens on: bound, never listening.
  int holder = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &size), 0);
  vantorsim::testing::point_tcp_port_setting(gen1test::config_home(), ntohs(address.sin_port));

  EXPECT_EQ(kdx8_connect(5, kProduct, "127.0.0.1"), KDX8_CONNECT_ERR);
  uint32_t word = 0;
  EXPECT_EQ(kdx8_status(5, &word), KDX8_PORT_NOT_OPEN_ERR);
  close(holder);
}

}  // namespace
