#include "platform/settings_store.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/user_settings.h"
#include "platform/folder_note.h"

namespace linkwerk::platform {
namespace {

// mkdir -p, each missing component 0700.  An existing folder is taken as it
// is: its owner chose its mode.
bool make_folders(char* path) {
  for (char* slash = std::strchr(path + 1, '/');; slash = std::strchr(slash + 1, '/')) {
    if (slash != nullptr) *slash = '\0';
    bool made = mkdir(path, 0700) == 0 || errno == EEXIST;
    if (slash == nullptr) return made;
    *slash = '/';
    if (!made) return false;
  }
}

bool write_all(int fd, const void* bytes, size_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (length > 0) {
    ssize_t n = write(fd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int open_settings_key(const char* name) {
  char path[PATH_MAX];
  if (!common::settings_key_path(kSettingsRules.home, name, path)) {
    note_folder(Folder::Settings, "",
                "could be found (no XDG_CONFIG_HOME, no home folder): the default settings "
                "are used and not stored");
    return -1;
  }
  int key = make_folders(path) ? common::open_settings_key(path) : -1;
  if (key < 0) {
    note_folder_error(Folder::Settings, path,
                      "cannot be made, so the default settings are used and not stored", errno);
  } else {
    note_folder(Folder::Settings, path, nullptr);
  }
  return key;
}

bool write_setting_bytes(int key, const char* value, const void* bytes, size_t length) {
  // The temporary name is unique per process and call, so concurrent writers
  // never share a half-written file; the last rename wins.
  static std::atomic<unsigned> sequence{0};
  char temporary[NAME_MAX + 1];
  int n = std::snprintf(temporary, sizeof temporary, ".%.200s.%ld.%u.tmp", value,
                        static_cast<long>(getpid()), sequence.fetch_add(1));
  if (n < 0 || static_cast<size_t>(n) >= sizeof temporary) return false;

  int fd = openat(key, temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes, length) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = renameat(key, temporary, key, value) == 0;
  if (!ok) {
    unlinkat(key, temporary, 0);
    return false;
  }
  fsync(key);  // makes the rename itself survive a power cut
  return true;
}

}  // namespace linkwerk::platform
