/*
 * Builds a path below the user's home folder in the caller's buffer.
 */
#include "platform/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace linkwerk::platform {

bool home_path(const char* below, char (&path)[PATH_MAX]) {
  const char* home = std::getenv("HOME");
  char record[1024];
  passwd entry{};
  passwd* found = nullptr;
  if (home == nullptr || home[0] != '/') {
    if (getpwuid_r(getuid(), &entry, record, sizeof record, &found) != 0 || found == nullptr) {
      return false;
    }
    // pw_dir points into record, which must therefore outlive the snprintf.
    home = found->pw_dir;
  }
  int n = std::snprintf(path, sizeof path, "%s%s", home, below);
  // snprintf returns the untruncated length, so n equal to sizeof path already means a cut path.
  return n > 0 && static_cast<size_t>(n) < sizeof path;
}

}  // namespace linkwerk::platform
