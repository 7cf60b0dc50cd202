// The user's home folder, for the per-user files that have no XDG place.
#pragma once

#include <limits.h>

namespace linkwerk::platform {

// path = the home folder followed by below (e.g. "/.config").  HOME comes
// first, the password database when HOME is unset or relative (a daemon, a
// stripped environment).  False when neither gives one or it is too long.
bool home_path(const char* below, char (&path)[PATH_MAX]);

}  // namespace linkwerk::platform
