// The JSON profile readers.  The desktop program's lenient one: any text
// either parses into records that are safe to program or is refused with a
// message, and a profile written from what was read reads back the same.
// The strict one, for writers to a controller: what it takes, it takes
// exactly as the lenient reader reads it (nothing was cut on the way), and
// what it refuses it names.
#include <cstdlib>

#include "channel_checks.h"
#include "vantorclient/profile_file.h"
#include "qt_json_leak.h"
#include "vantorclient/strict_profile_file.h"

namespace {

void check_strict(const QByteArray& text) {
  DeviceConfig strict{};
  QString problem;
  if (!profile::parseStrictJsonProfile(text, &strict, &problem)) {
    if (problem.isEmpty()) std::abort();
    return;
  }
  DeviceConfig lenient{};
  QString error;
  if (!profile::parseJsonProfile(text, &lenient, &error)) std::abort();
  for (int i = 0; i < 2; ++i) {
    if (!fuzz::same_record(strict.channel[i], lenient.channel[i])) std::abort();
    if (strict.channel[i].mode > 3 || strict.channel[i].input > 2 || strict.channel[i].trigger > 1)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  check_strict(text);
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
