#include "settings.h"

#include "common/user_settings.h"
#include "kdx8.h"

namespace kadrelwire {
namespace {

// Without an absolute HOME (or XDG_CONFIG_HOME) the defaults hold, and the
// value may be a link to a file kept elsewhere.
constexpr common::SettingsRules kSettingsRules{
    .home = common::HomeLookup::Environment,
    .follow_value_links = true,
};

bool read_tcp_u32(const char* value, uint32_t* number) {
  char path[PATH_MAX];
  if (!common::settings_key_path(kSettingsRules.home, common::kTcpSettingsKey, path)) return false;
  const int key = common::open_settings_key(path);
  if (key < 0) return false;
  const bool read = common::read_setting_u32(kSettingsRules, key, value, number);
  common::close_settings_key(key);
  return read;
}

}  // namespace

uint16_t tcp_port_setting() {
  uint32_t number = 0;
  if (!read_tcp_u32(common::kTcpPortValue, &number) || number == 0 || number > 0xFFFF)
    return KDX8_DEFAULT_TCP_PORT;
  return static_cast<uint16_t>(number);
}

}  // namespace kadrelwire
