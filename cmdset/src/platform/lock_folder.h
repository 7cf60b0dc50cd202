// Where the lock files go.  Only a folder of the user's that nobody else can
// write to will do: anybody who could write there could hold our locks or
// swap the files under us, and a name in a shared folder such as /tmp could
// be taken by another user first.
#pragma once

#include <limits.h>

namespace linkwerk::platform {

enum class LockFolder {
  Private,      // path names the folder
  ProcessOnly,  // none to be had: the locks order this process and its children
  Refused,      // the folder the environment names is not safe; noted
};

// In order: $XDG_RUNTIME_DIR, $RUNTIME_DIRECTORY (a system service's), the
// system's /run/user/<uid>, each with a linkwerk folder inside; then
// ~/.linkwerk-locks.  A folder that is named but unsafe is refused rather
// than passed over, so a mistake in the environment shows.
LockFolder lock_folder(char (&path)[PATH_MAX]);

}  // namespace linkwerk::platform
