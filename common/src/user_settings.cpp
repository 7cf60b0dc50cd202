/*
 * Finds the settings folder and reads value files relative to its open descriptor.
 * settings_key_path extends in place the path from config_home, which falls back on home_path; the
 * result suits open_settings_key, whose descriptor the readers take and close_settings_key
 * releases. A path that does not fit is a failure, so a false return leaves nothing usable in
 * path.
 */
#include "common/user_settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace common {

bool home_path(HomeLookup lookup, const char* below, char (&path)[PATH_MAX]) {
  const char* home = std::getenv("HOME");
  // Holds the strings that entry points to, so it must live until home is copied into path. A
  // record too large for it counts as no home folder.
  char record[1024];
  passwd entry{};
  passwd* found = nullptr;
  if (home == nullptr || home[0] != '/') {
    if (lookup == HomeLookup::Environment) return false;
    if (getpwuid_r(getuid(), &entry, record, sizeof record, &found) != 0 || found == nullptr) {
      return false;
    }
    home = found->pw_dir;
  }
  int n = std::snprintf(path, sizeof path, "%s%s", home, below);
  return n > 0 && static_cast<size_t>(n) < sizeof path;
}

bool config_home(HomeLookup lookup, char (&path)[PATH_MAX]) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    return std::snprintf(path, sizeof path, "%s", xdg) < static_cast<int>(sizeof path);
  }
  return home_path(lookup, "/.config", path);
}

bool settings_key_path(HomeLookup lookup, const char* name, char (&path)[PATH_MAX]) {
  if (!config_home(lookup, path)) return false;
  const size_t used = std::strlen(path);
  const int n =
      std::snprintf(path + used, sizeof path - used, "/%s/%s", kSettingsVendorFolder, name);
  return n >= 0 && static_cast<size_t>(n) < sizeof path - used;
}

int open_settings_key(const char* path) { return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

void close_settings_key(int key) {
  if (key >= 0) close(key);
}

bool read_setting_bytes(const SettingsRules& rules, int key, const char* value, void* buffer,
                        size_t capacity, size_t* length) {
  // O_NONBLOCK lets the open return even on a FIFO without a writer, so the file type can be
  // checked afterwards. O_NOFOLLOW refuses a link only in the last path component.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (rules.follow_value_links ? 0 : O_NOFOLLOW);
  int fd = openat(key, value, flags);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<uint64_t>(info.st_size) <= capacity;
  size_t got = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (ok && got < capacity) {
    ssize_t n = read(fd, out + got, capacity - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (ok) *length = got;
  return ok;
}

bool read_setting_u32(const SettingsRules& rules, int key, const char* value, uint32_t* number) {
  uint8_t bytes[4];
  size_t length = 0;
  // A longer file already fails the capacity check; the length test catches a shorter one. In both
  // cases number is left alone.
  if (!read_setting_bytes(rules, key, value, bytes, sizeof bytes, &length) ||
      length != sizeof bytes) {
    return false;
  }
  *number = 0;
  // Starts from the most significant byte, stored last: D8 04 00 00 gives 0x04D8, or 1240.
  for (int i = 3; i >= 0; --i) *number = (*number << 8) | bytes[i];
  return true;
}

}  // namespace common
