#include "settings.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/settings_store.h"
#include "tkcmdset.h"

namespace linkwerk {
namespace {

// Transactions on several threads bump the counter while a connect may be
// replacing the key; the mutex keeps the descriptor valid while in use.
std::mutex g_key_mutex;
int g_key = -1;
// No folder could be had for the open key (no home, a read-only one): its
// values read as their defaults and nothing is stored, as for a system
// service that has nowhere to keep them.
bool g_defaults_only = false;

// A thread that forks while it reads or writes a value must not leave the
// child without settings: the fork waits for it, and both sides go on.
[[maybe_unused]] const bool g_fork_waits =
    pthread_atfork([] { g_key_mutex.lock(); }, [] { g_key_mutex.unlock(); },
                   [] { g_key_mutex.unlock(); }) == 0;

const char* key_folder(SettingsKey key) {
  return key == SettingsKey::Toolkit ? "quill-command-set-toolkit" : common::kTcpSettingsKey;
}

bool read_u32_locked(const char* name, uint32_t* value) {
  return common::read_setting_u32(platform::kSettingsRules, g_key, name, value);
}

bool write_u32_locked(const char* name, uint32_t value) {
  uint8_t bytes[4];
  common::encode_setting_u32(value, bytes);
  return platform::write_setting_bytes(g_key, name, bytes, sizeof bytes);
}

bool read_string_locked(const char* name, char (&text)[kSettingStringSize]) {
  size_t length = 0;
  if (!common::read_setting_bytes(platform::kSettingsRules, g_key, name, text, sizeof text - 1,
                                  &length)) {
    return false;
  }
  text[length] = '\0';
  return true;
}

// A default that cannot be stored (a read-only folder) is still the value:
// the caller goes on with it, and the next process tries again.
uint16_t read_u32_with_fallback(const char* name, uint32_t fallback, uint32_t* value) {
  if (g_defaults_only) {
    *value = fallback;
    return 0;
  }
  if (g_key < 0) return TKREG_NO_OPEN_KEY_ERR;
  if (read_u32_locked(name, value)) return 0;
  if (!write_u32_locked(name, fallback) || !read_u32_locked(name, value)) *value = fallback;
  return 0;
}

}  // namespace

bool open_settings_key(SettingsKey key) {
  std::lock_guard<std::mutex> guard(g_key_mutex);
  common::close_settings_key(g_key);
  g_key = platform::open_settings_key(key_folder(key));
  g_defaults_only = g_key < 0;
  return true;
}

void close_settings_key() {
  std::lock_guard<std::mutex> guard(g_key_mutex);
  common::close_settings_key(g_key);
  g_key = -1;
  g_defaults_only = false;
}

uint16_t read_setting_u32(const char* name, uint32_t fallback, uint32_t* value) {
  std::lock_guard<std::mutex> guard(g_key_mutex);
  return read_u32_with_fallback(name, fallback, value);
}

uint16_t read_setting_string(const char* name, const char* fallback,
                             char (&text)[kSettingStringSize]) {
  std::lock_guard<std::mutex> guard(g_key_mutex);
  if (!g_defaults_only && g_key < 0) return TKREG_NO_OPEN_KEY_ERR;
  if (!g_defaults_only && read_string_locked(name, text)) return 0;
  if (g_defaults_only ||
      !platform::write_setting_bytes(g_key, name, fallback, std::strlen(fallback)) ||
      !read_string_locked(name, text)) {
    std::snprintf(text, sizeof text, "%s", fallback);
  }
  return 0;
}

uint16_t write_setting_u32(const char* name, uint32_t value) {
  std::lock_guard<std::mutex> guard(g_key_mutex);
  if (g_key < 0) return g_defaults_only ? TKREG_STRING_SAVE_ERR : TKREG_NO_OPEN_KEY_ERR;
  return write_u32_locked(name, value) ? uint16_t{0} : uint16_t{TKREG_STRING_SAVE_ERR};
}

void count_failed_command() {
  std::lock_guard<std::mutex> guard(g_key_mutex);
  if (g_defaults_only) return;
  uint32_t count = 0;
  if (read_u32_with_fallback("CommandFailCount", 0, &count) != 0) return;
  write_u32_locked("CommandFailCount", count + 1);
}

}  // namespace linkwerk
