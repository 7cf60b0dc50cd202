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

#include "platform/folder_note.h"
#include "platform/home_folder.h"

namespace linkwerk::platform {
namespace {

constexpr const char* kVendorFolder = "linkwerk";

// XDG says to ignore a relative XDG_CONFIG_HOME; the home folder comes next.
bool config_home(char (&path)[PATH_MAX]) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    return std::snprintf(path, sizeof path, "%s", xdg) < static_cast<int>(sizeof path);
  }
  return home_path("/.config", path);
}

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

int open_value(int key, const char* value) {
  return openat(key, value, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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
  if (!config_home(path)) {
    note_folder(Folder::Settings, "",
                "could be found (no XDG_CONFIG_HOME, no home folder): the default settings "
                "are used and not stored");
    return -1;
  }
  size_t used = std::strlen(path);
  int n = std::snprintf(path + used, sizeof path - used, "/%s/%s", kVendorFolder, name);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path - used) return -1;
  int key = make_folders(path) ? open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (key < 0) {
    note_folder_error(Folder::Settings, path,
                      "cannot be made, so the default settings are used and not stored", errno);
  } else {
    note_folder(Folder::Settings, path, nullptr);
  }
  return key;
}

void close_settings_key(int key) {
  if (key >= 0) close(key);
}

bool read_setting_bytes(int key, const char* value, void* buffer, size_t capacity,
                        size_t* length) {
  int fd = open_value(key, value);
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
