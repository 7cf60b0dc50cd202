// The desktop program's JSON profile reader: any text either parses into
// records that are safe to program or is refused with a message, and a
// profile written from what was read reads back the same.
#include <cstdlib>

#include "channel_checks.h"
#include "profile_file.h"
#include "qt_json_leak.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  DeviceConfig config{};
  QString error;
  if (!profile::parseJsonProfile(text, &config, &error)) {
    if (error.isEmpty()) std::abort();
    return 0;
  }
  DeviceConfig again{};
  if (!profile::parseJsonProfile(profile::jsonProfileText(config), &again, &error)) std::abort();
  for (int i = 0; i < 2; ++i) {
    fuzz::require_safe(config.channel[i]);
    if (!fuzz::same_record(config.channel[i], again.channel[i])) std::abort();
  }
  return 0;
}
