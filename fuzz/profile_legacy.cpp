// The ".str" profile readers, as the programs call them: the input is the
// file, of any length.  Both records the desktop program's reader gives are
// safe to program; what the strict reader takes is those same records.
#include "channel_checks.h"
#include "fuzz_environment.h"
#include "vantorclient/profile_file.h"
#include "vantorclient/strict_profile_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::write_private_file("profile.str", data, size);
  ChannelConfig output1{};
  ChannelConfig output2{};
  if (!profile::readLegacyProfile(QString::fromStdString(path), &output1, &output2)) std::abort();
  fuzz::require_safe(output1);
  fuzz::require_safe(output2);

  DeviceConfig strict{};
  QString problem;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  if (!profile::decodeStrictLegacyProfile(bytes, &strict, &problem)) {
    if (problem.isEmpty()) std::abort();
    return 0;
  }
  if (!fuzz::same_record(strict.channel[0], output1) ||
      !fuzz::same_record(strict.channel[1], output2))
    std::abort();
  return 0;
}
