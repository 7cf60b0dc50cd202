#include "platform/lock_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/user_settings.h"
#include "platform/folder_note.h"

namespace linkwerk::platform {
namespace {

// Why path cannot hold our locks, or nullptr when it can.  A symlink is
// judged by the folder it leads to, so a runtime folder reached through one
// is as good as the folder itself.  Others may read it (a service's runtime
// folder is often 0755): the lock files themselves are closed to them.
const char* unsafe_reason(const char* path) {
  char resolved[PATH_MAX];
  struct stat info {};
  if (realpath(path, resolved) == nullptr || stat(resolved, &info) != 0) return "does not exist";
  if (!S_ISDIR(info.st_mode)) return "is not a folder";
  if (info.st_uid != geteuid()) return "belongs to another user";
  if ((info.st_mode & 022) != 0) return "is writable by other users";
  return nullptr;
}

bool refuse(const char* path, const char* reason) {
  note_folder(Folder::Locks, path, reason);
  return false;
}

// base must be safe; path becomes base/linkwerk, made when missing.
bool folder_inside(const char* base, char (&path)[PATH_MAX]) {
  if (const char* reason = unsafe_reason(base)) return refuse(base, reason);
  int n = std::snprintf(path, sizeof path, "%s/linkwerk", base);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return refuse(base, "has too long a name");
  if (mkdir(path, 0700) != 0 && errno != EEXIST) {
    note_folder_error(Folder::Locks, path, "cannot be made", errno);
    return false;
  }
  if (const char* reason = unsafe_reason(path)) return refuse(path, reason);
  return true;
}

// systemd gives a service one or more runtime folders, separated by colons;
// the first is its own.
bool service_runtime(char (&base)[PATH_MAX]) {
  const char* named = std::getenv("RUNTIME_DIRECTORY");
  if (named == nullptr || named[0] != '/') return false;
  size_t length = std::strcspn(named, ":");
  if (length >= sizeof base) return false;
  std::memcpy(base, named, length);
  base[length] = '\0';
  return true;
}

bool home_locks(char (&path)[PATH_MAX]) {
  if (!common::home_path(common::HomeLookup::EnvironmentThenPasswords, "/.linkwerk-locks", path)) {
    return false;
  }
  if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
  return unsafe_reason(path) == nullptr;
}

}  // namespace

LockFolder lock_folder(char (&path)[PATH_MAX]) {
  char base[PATH_MAX];
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    return folder_inside(runtime, path) ? LockFolder::Private : LockFolder::Refused;
  }
  if (service_runtime(base)) {
    return folder_inside(base, path) ? LockFolder::Private : LockFolder::Refused;
  }
  struct stat info {};
  std::snprintf(base, sizeof base, "/run/user/%ld", static_cast<long>(geteuid()));
  if (stat(base, &info) == 0) {
    return folder_inside(base, path) ? LockFolder::Private : LockFolder::Refused;
  }
  if (home_locks(path)) return LockFolder::Private;
  note_folder(Folder::Locks, "",
              "could be found: no XDG_RUNTIME_DIR, RUNTIME_DIRECTORY, /run/user folder or "
              "writable home folder, so the port locks order only this process and its "
              "children");
  path[0] = '\0';
  return LockFolder::ProcessOnly;
}

}  // namespace linkwerk::platform
