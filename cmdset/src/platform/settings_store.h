// Per-user settings on disk.  A key is a folder under
// $XDG_CONFIG_HOME/linkwerk/ (default ~/.config), a value is one file in it
// holding exactly the value's bytes: a 32-bit number is 4 bytes, little-end
// first; a string is its characters without a terminator.  A value whose
// file is missing or has the wrong size reads as absent, which is what lets
// callers fall back to a default.
#pragma once

#include <cstddef>
#include <cstdint>

namespace linkwerk::platform {

// Opens the key folder `name` (one path component), creating it and its
// parents with mode 0700 when missing.  Returns a directory descriptor, or
// -1 when no configuration folder can be found or made (the folder note
// says which and why).
int open_settings_key(const char* name);
void close_settings_key(int key);

// Reads the whole value into buffer.  False when the value is missing, is
// not a regular file, or is longer than capacity.
bool read_setting_bytes(int key, const char* value, void* buffer, size_t capacity,
                        size_t* length);

// Replaces the value atomically: a reader sees the old bytes or the new ones,
// never a mix, also when the process dies half-way.  Mode 0600.
bool write_setting_bytes(int key, const char* value, const void* bytes, size_t length);

}  // namespace linkwerk::platform
