// Per-user settings on disk, as both libraries keep them.  A key is a
// folder under the configuration folder ($XDG_CONFIG_HOME, else
// ~/.config), a value is one file in it holding exactly the value's bytes:
// a 32-bit number is 4 bytes, least significant first; a string is its
// characters without a terminator.  A value whose file is missing or has
// the wrong size reads as absent, which is what lets callers fall back to a
// default.
#pragma once

#include <limits.h>

#include <cstddef>
#include <cstdint>

namespace common {

// The second generation stores the controller's TCP settings here; the
// first generation reads the same values, so one setting serves both.
constexpr char kSettingsVendorFolder[] = "linkwerk";
constexpr char kTcpSettingsKey[] = "vantor58-command-set-toolkit";
constexpr char kTcpPortValue[] = "TCP Port";

enum class HomeLookup {
  Environment,  // HOME only: without an absolute one there is no home folder
  // A missing or relative HOME is looked up in the password database (a
  // daemon, a stripped environment).
  EnvironmentThenPasswords,
};

// path = the home folder followed by below (e.g. "/.config").  False when
// there is none or it is too long.
bool home_path(HomeLookup lookup, const char* below, char (&path)[PATH_MAX]);

// Where the libraries' callers have always seen different rules, each
// library keeps its own.
struct SettingsRules {
  HomeLookup home;
  // A value file may be a symbolic link.
  bool follow_value_links;
};

// path = the configuration folder: $XDG_CONFIG_HOME, or the home folder's
// .config, since XDG says to ignore a relative XDG_CONFIG_HOME.
bool config_home(HomeLookup lookup, char (&path)[PATH_MAX]);

// path = the folder of the key `name` (one path component) in the vendor
// folder of the configuration folder.  False when there is no configuration
// folder or the path is too long.
bool settings_key_path(HomeLookup lookup, const char* name, char (&path)[PATH_MAX]);

// A directory descriptor on an existing key folder, or -1.
int open_settings_key(const char* path);
void close_settings_key(int key);

// Reads the whole value into buffer.  False when the value is missing, is
// not a regular file, or is longer than capacity.  Neither a FIFO nor a
// device in its place can block the caller.
bool read_setting_bytes(const SettingsRules& rules, int key, const char* value, void* buffer,
                        size_t capacity, size_t* length);

// A value of exactly 4 bytes.
bool read_setting_u32(const SettingsRules& rules, int key, const char* value, uint32_t* number);

inline void encode_setting_u32(uint32_t number, uint8_t (&bytes)[4]) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(number >> (8 * i));
}

}  // namespace common
