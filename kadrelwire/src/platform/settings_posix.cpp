#include "platform/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "kdx8.h"

namespace kadrelwire {
namespace platform {
namespace {

// The per-user settings folder the controller's TCP port is kept in, one
// file per value, a 32-bit number being its 4 bytes, least significant
// first.
constexpr const char kSettingsFolder[] = "linkwerk/vantor58-command-set-toolkit";
constexpr const char kTcpPortValue[] = "TCP Port";

bool settings_path(const char* value, char* path, size_t size) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  int n;
  if (config != nullptr && config[0] == '/') {
    n = snprintf(path, size, "%s/%s/%s", config, kSettingsFolder, value);
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return false;
    n = snprintf(path, size, "%s/.config/%s/%s", home, kSettingsFolder, value);
  }
  return n > 0 && static_cast<size_t>(n) < size;
}

bool read_u32(const char* value, uint32_t* number) {
  char path[PATH_MAX];
  if (!settings_path(value, path, sizeof path)) return false;
  // A FIFO or device in the value's place must not block the caller: only a
  // regular file is read, and the open itself does not wait.
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  uint8_t bytes[sizeof(uint32_t) + 1];
  ssize_t got = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::read(fd, bytes, sizeof bytes)
                                                                  : -1;
  ::close(fd);
  if (got != static_cast<ssize_t>(sizeof(uint32_t))) return false;
  *number = 0;
  for (int i = 3; i >= 0; --i) *number = (*number << 8) | bytes[i];
  return true;
}

}  // namespace

uint16_t tcp_port_setting() {
  uint32_t number = 0;
  if (!read_u32(kTcpPortValue, &number) || number == 0 || number > 0xFFFF)
    return KDX8_DEFAULT_TCP_PORT;
  return static_cast<uint16_t>(number);
}

}  // namespace platform
}  // namespace kadrelwire
