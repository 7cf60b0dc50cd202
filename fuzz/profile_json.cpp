// The desktop program's JSON profile reader: any text either parses into
// records that are safe to program or is refused with a message, and a
// profile written from what was read reads back the same.
#include <cstdlib>

#include "channel_checks.h"
#include "profile_file.h"

// QtCore 5.15's JSON parser loses a non-empty array or object that a later
// duplicate key replaces ([{"current":[0],"current":1.5}] leaks its [0]).
// The leak is Qt's own and nothing here can free it; the full unwind through
// QtCore, which keeps no frame pointers, lets the suppression see the frame.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:QJsonDocument::fromJson\n"; }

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
