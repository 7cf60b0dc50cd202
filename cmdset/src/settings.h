// The library's settings: one open key per process, values with defaults
// that are written back when missing, and the failed-command counter.
#pragma once

#include <cstddef>
#include <cstdint>

namespace linkwerk {

enum class SettingsKey {
  Toolkit,     // opened at load
  TcpToolkit,  // replaces it for good at the first connect attempt
};

constexpr size_t kSettingStringSize = 260;

// Closes whatever key is open and opens (creating it) the given one.  A key
// whose folder cannot be had is open all the same, with nothing in it and
// nowhere to store anything (the folder note says why), so that a process
// without a home still works with the defaults: true either way.
bool open_settings_key(SettingsKey key);
void close_settings_key();

// Reads a 32-bit value of the open key; when it is missing or not 4 bytes
// long, writes fallback when it can and takes fallback as the value.
// Returns 0, or TKREG_NO_OPEN_KEY_ERR when no key is open.
uint16_t read_setting_u32(const char* name, uint32_t fallback, uint32_t* value);

// The same for a string value, NUL-terminated into text.
uint16_t read_setting_string(const char* name, const char* fallback,
                             char (&text)[kSettingStringSize]);

uint16_t write_setting_u32(const char* name, uint32_t value);

// Adds one to CommandFailCount; failures to do so are ignored, the counter
// is a diagnostic aid only.
void count_failed_command();

}  // namespace linkwerk
