// Per-user settings on disk, laid out as common/user_settings.h says, under
// $XDG_CONFIG_HOME/linkwerk/ (default ~/.config/linkwerk/).  This library is
// the one that writes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/user_settings.h"

namespace linkwerk::platform {

// The home folder comes from the password database when HOME is missing,
// and a value file is never read through a symbolic link.
constexpr common::SettingsRules kSettingsRules{
    .home = common::HomeLookup::EnvironmentThenPasswords,
    .follow_value_links = false,
};

// Opens the key folder `name` (one path component), creating it and its
// parents with mode 0700 when missing.  Returns a directory descriptor, or
// -1 when no configuration folder can be found or made (the folder note
// says which and why).  Closed with common::close_settings_key.
int open_settings_key(const char* name);

// Replaces the value atomically: a reader sees the old bytes or the new ones,
// never a mix, also when the process dies half-way.  Mode 0600.
bool write_setting_bytes(int key, const char* value, const void* bytes, size_t length);

}  // namespace linkwerk::platform
