// Connecting and closing TCP ports, and the settings that steer them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "vantorsim/loopback_listener.h"

namespace {

using cmdset_test::kProduct;

class CmdsetTcpPort : public cmdset_test::SimFixture {};

mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(0, stat(path.c_str(), &info)) << path;
  return info.st_mode & 07777;
}

using vantorsim::testing::bound_port;
using vantorsim::testing::listen_on_loopback;

TEST_F(CmdsetTcpPort, FreshProfileGetsDefaultsAndConnectsTo1234) {
  int listener = listen_on_loopback(1234, 4);
  uint16_t status = tkcmdset_connect(3, kProduct, "127.0.0.1");
  EXPECT_EQ(1234u, setting_u32("TCP Port"));
  EXPECT_EQ(5000u, setting_u32("TCP Connect Timeout"));
  EXPECT_EQ(0600u, mode_of(setting("TCP Port")));
  EXPECT_EQ(0700u, mode_of(config_home() + "/linkwerk/vantor58-command-set-toolkit"));
  if (listener < 0) GTEST_SKIP() << "port 1234 is in use here; defaults checked only";
  EXPECT_EQ(0, status);
  pollfd incoming{listener, POLLIN, 0};
  EXPECT_EQ(1, poll(&incoming, 1, 2000)) << "no connection arrived at 1234";
  close(listener);  // resets the connection, so the shutdown need not wait
  tkcmdset_shutdown(3);
}

TEST_F(CmdsetTcpPort, ChangedPortIsUsedAndMalformedValueIsRewritten) {
  ASSERT_EQ(0, connect_tcp(0));
  uint16_t word = 1;
  EXPECT_EQ(0, tkcmdset_status(0, &word));
  EXPECT_EQ(1u, requests().size());

  // Two bytes are no 32-bit number: the default comes back.
  cmdset_test::write_file(setting("TCP Port"), {0x39, 0x30});
  tkcmdset_connect(0, kProduct, "127.0.0.1");
  EXPECT_EQ(1234u, setting_u32("TCP Port"));
}

TEST_F(CmdsetTcpPort, ConnectFailures) {
  int closed = listen_on_loopback(0, 4);
  uint16_t unused_port = bound_port(closed);
  close(closed);

  ASSERT_EQ(0, connect_tcp(0));
  set_setting_u32("TCP Port", unused_port);
  EXPECT_EQ(TKTCP_SOCKET_ERR, tkcmdset_connect(0, kProduct, "127.0.0.1"));
  EXPECT_EQ(TKTCP_BAD_ADDR_ERR, tkcmdset_connect(0, kProduct, ""));
  EXPECT_EQ(TKTCP_BAD_ADDR_ERR, tkcmdset_connect(0, kProduct, nullptr));
  set_setting_u32("TCP Port", 70000);
  EXPECT_EQ(TKTCP_SOCKET_ERR, tkcmdset_connect(0, kProduct, "127.0.0.1"));
  // The refused connect replaced the working one: no socket is left.
  EXPECT_EQ(TKTCP_INVALID_PORT_ERR, tkcmdset_shutdown(0));
}

TEST_F(CmdsetTcpPort, PortOutOfRangeLeavesTheSettingsAlone) {
  EXPECT_EQ(TKTCP_INVALID_PORT_ERR, tkcmdset_connect(50, kProduct, "127.0.0.1"));
  struct stat info {};
  EXPECT_NE(0, stat((config_home() + "/linkwerk/vantor58-command-set-toolkit").c_str(), &info));
}

TEST_F(CmdsetTcpPort, HostNameFromTheHostsFileResolves) {
  set_setting_u32("TCP Port", sim().tcp_port());
  ASSERT_EQ(0, tkcmdset_connect(0, kProduct, "localhost"));
  uint16_t word = 1;
  EXPECT_EQ(0, tkcmdset_status(0, &word));
}

// A settings folder that holds only "TCP Port" and takes no new value still
// connects, with the default time-out.  The folder is read-only, and a
// folder sits where the time-out would go because root ignores modes.
TEST_F(CmdsetTcpPort, UnstorableConnectTimeoutUsesTheDefault) {
  set_setting_u32("TCP Port", sim().tcp_port());
  std::string folder = config_home() + "/linkwerk/vantor58-command-set-toolkit";
  ASSERT_EQ(0, mkdir(setting("TCP Connect Timeout").c_str(), 0500));
  ASSERT_EQ(0, chmod(folder.c_str(), 0500));
  uint16_t status = tkcmdset_connect(0, kProduct, "127.0.0.1");
  chmod(folder.c_str(), 0700);
  ASSERT_EQ(0, status);
  uint16_t word = 1;
  EXPECT_EQ(0, tkcmdset_status(0, &word));
}

// Storing both settings fails as a whole: a time-out that cannot be stored
// (a folder sits in its place) leaves the stored port as it was.
TEST_F(CmdsetTcpPort, SettingsThatCannotBeStoredWholeChangeNothing) {
  set_setting_u32("TCP Port", 2345);
  ASSERT_EQ(0, mkdir(setting("TCP Connect Timeout").c_str(), 0700));
  EXPECT_EQ(TKREG_STRING_SAVE_ERR, tkcmdset_set_tcp_settings(3456, 3000));
  EXPECT_EQ(2345u, setting_u32("TCP Port"));
}

// The peer of the first connection sees it closed once the port connects
// again: the old socket is not left behind.
TEST_F(CmdsetTcpPort, ReconnectClosesTheOldSocket) {
  int listener = listen_on_loopback(0, 4);
  set_setting_u32("TCP Port", bound_port(listener));
  ASSERT_EQ(0, tkcmdset_connect(0, kProduct, "127.0.0.1"));
  int first = accept(listener, nullptr, nullptr);
  ASSERT_EQ(0, tkcmdset_connect(0, kProduct, "127.0.0.1"));
  int second = accept(listener, nullptr, nullptr);
  pollfd closed{first, POLLIN, 0};
  ASSERT_EQ(1, poll(&closed, 1, 2000));
  char byte = 0;
  EXPECT_EQ(0, recv(first, &byte, 1, 0));
  close(second);  // lets the shutdown of the teardown end at once
  close(first);
  close(listener);
}

TEST_F(CmdsetTcpPort, ShutdownTwice) {
  ASSERT_EQ(0, connect_tcp(0));
  EXPECT_EQ(0, tkcmdset_shutdown(0));
  EXPECT_EQ(TKTCP_INVALID_PORT_ERR, tkcmdset_shutdown(0));
}

// A connection the controller reset cannot be closed in order, and says so,
// but it is closed all the same: the port keeps no dead socket.
TEST_F(CmdsetTcpPort, ShutdownOfAResetConnectionStillClosesThePort) {
  int listener = listen_on_loopback(0, 4);
  set_setting_u32("TCP Port", bound_port(listener));
  ASSERT_EQ(0, tkcmdset_connect(0, kProduct, "127.0.0.1"));
  int peer = accept(listener, nullptr, nullptr);
  const linger reset{1, 0};
  ASSERT_EQ(0, setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset));
  close(peer);
  close(listener);
  uint16_t word = 0;
  EXPECT_NE(0, tkcmdset_status(0, &word));  // meets the reset
  EXPECT_EQ(TKTCP_SOCKET_ERR, tkcmdset_shutdown(0));
  EXPECT_EQ(TKTCP_INVALID_PORT_ERR, tkcmdset_shutdown(0));
}

// A peer that never hangs up: shutdown gives up after 4000 ms and closes.
TEST_F(CmdsetTcpPort, ShutdownDrainIsBounded) {
  int listener = listen_on_loopback(0, 4);
  set_setting_u32("TCP Port", bound_port(listener));
  ASSERT_EQ(0, tkcmdset_connect(0, kProduct, "127.0.0.1"));
  int peer = accept(listener, nullptr, nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, tkcmdset_shutdown(0));
  int64_t took = cmdset_test::elapsed_ms(start);
  EXPECT_GE(took, 3900);
  EXPECT_LT(took, 5500);
  close(peer);
  close(listener);
}

}  // namespace
