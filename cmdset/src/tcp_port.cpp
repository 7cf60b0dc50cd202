// Connecting a port over TCP.  The controller's TCP port and the connect
// time-out come from the settings; the connect is bounded so that an
// unreachable address costs seconds, not the system's minutes.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/host_port.h"
#include "common/stream_socket.h"
#include "common/user_settings.h"
#include "port_table.h"
#include "settings.h"
#include "tkcmdset.h"

namespace linkwerk {
namespace {

constexpr uint32_t kDefaultTcpPort = 1234;
constexpr uint32_t kDefaultConnectTimeoutMs = 5000;

// The smallest send buffer the system allows: a request leaves the moment
// it is sent.  Once connected the socket blocks, so that an answer is
// waited for inside its one read, bounded by the receive time-out the
// transport sets; sends still never block.
bool configure(int socket) {
  int no_buffer = 0;
  const int flags = fcntl(socket, F_GETFL);
  return setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &no_buffer, sizeof no_buffer) == 0 &&
         flags >= 0 && fcntl(socket, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

int open_connection(uint32_t address, uint16_t tcp_port, int timeout_ms) {
  int socket = -1;
  if (common::connect_stream(address, tcp_port, timeout_ms, &socket) != common::StreamResult::Ok) {
    return -1;
  }
  if (!configure(socket)) {
    close(socket);
    return -1;
  }
  return socket;
}

constexpr char kConnectTimeoutValue[] = "TCP Connect Timeout";

// The time-out is a value of our own beside "TCP Port": a settings folder
// that holds only the port and cannot be written (read-only media, a
// locked-down account) must still connect, and does, since a default that
// cannot be stored is still read as the value.
uint16_t read_stored_tcp_settings(uint32_t* tcp_port, uint32_t* connect_timeout_ms) {
  if (uint16_t status = read_setting_u32(common::kTcpPortValue, kDefaultTcpPort, tcp_port)) {
    return status;
  }
  return read_setting_u32(kConnectTimeoutValue, kDefaultConnectTimeoutMs, connect_timeout_ms);
}

uint16_t read_connection_settings(uint16_t* tcp_port, int* timeout_ms) {
  uint32_t port_value = 0;
  uint32_t timeout_value = 0;
  if (uint16_t status = read_stored_tcp_settings(&port_value, &timeout_value)) return status;
  // A number that is no TCP port would silently connect somewhere else once
  // cut to 16 bits; refuse it like an unreachable controller.
  if (port_value == 0 || port_value > 0xFFFF) return TKTCP_SOCKET_ERR;
  *tcp_port = static_cast<uint16_t>(port_value);
  *timeout_ms = timeout_value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(timeout_value);
  return 0;
}

}  // namespace
}  // namespace linkwerk

extern "C" TKCMDSET_API uint16_t tkcmdset_get_tcp_settings(uint32_t* tcp_port,
                                                           uint32_t* connect_timeout_ms) {
  using namespace linkwerk;
  if (tcp_port == nullptr || connect_timeout_ms == nullptr) return TKCMDSET_INVALID_PARAM_ERR;
  if (!open_settings_key(SettingsKey::TcpToolkit)) return TKREG_CANNOT_CREATE_KEY_ERR;
  return read_stored_tcp_settings(tcp_port, connect_timeout_ms);
}

extern "C" TKCMDSET_API uint16_t tkcmdset_set_tcp_settings(uint32_t tcp_port,
                                                           uint32_t connect_timeout_ms) {
  using namespace linkwerk;
  if (tcp_port == 0 || tcp_port > 0xFFFF || connect_timeout_ms == 0) {
    return TKCMDSET_INVALID_PARAM_ERR;
  }
  if (!open_settings_key(SettingsKey::TcpToolkit)) return TKREG_CANNOT_CREATE_KEY_ERR;
  uint32_t stored_port = 0;
  if (uint16_t status = read_setting_u32(common::kTcpPortValue, kDefaultTcpPort, &stored_port)) {
    return status;
  }
  if (uint16_t status = write_setting_u32(common::kTcpPortValue, tcp_port)) return status;
  // Both or neither: a caller told that storing failed must find the port
  // it had, not half of what it asked for.
  const uint16_t status = write_setting_u32(kConnectTimeoutValue, connect_timeout_ms);
  if (status != 0) write_setting_u32(common::kTcpPortValue, stored_port);
  return status;
}

extern "C" TKCMDSET_API uint16_t tkcmdset_connect(uint8_t port, const char* reserved,
                                                  const char* host) {
  using namespace linkwerk;
  (void)reserved;
  Port* entry = port_entry(port);
  if (entry == nullptr) return TKTCP_INVALID_PORT_ERR;
  if (!open_settings_key(SettingsKey::TcpToolkit)) return TKREG_CANNOT_CREATE_KEY_ERR;
  uint16_t tcp_port = 0;
  int timeout_ms = 0;
  if (uint16_t status = read_connection_settings(&tcp_port, &timeout_ms)) return status;
  // A port written after the address is for this connection only; the
  // stored one stays as it is for every other caller.
  char name[common::kHostTextSize];
  uint16_t given_port = 0;
  if (!common::split_host_port(host, name, &given_port)) return TKTCP_BAD_ADDR_ERR;
  if (given_port != 0) tcp_port = given_port;
  uint32_t address = 0;
  if (common::resolve_ipv4(name, &address) != common::StreamResult::Ok) return TKTCP_BAD_ADDR_ERR;

  // A second connect replaces the first: the old socket is closed rather
  // than leaked with the controller still holding its end open.
  if (entry->socket >= 0) close(entry->socket);
  entry->socket = open_connection(address, tcp_port, timeout_ms);
  entry->tcp = new_tcp_stream_state();
  if (entry->socket < 0) return TKTCP_SOCKET_ERR;
  platform::name_tcp_lock(address, tcp_port, &lock_of(*entry, platform::LockTransport::Tcp));
  entry->transport = Transport::Tcp;
  return 0;
}
