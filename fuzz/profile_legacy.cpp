// The desktop program's ".str" profile reader, as the program calls it: the
// input is the file, of any length, and both records it gives are safe to
// program.
#include "channel_checks.h"
#include "fuzz_environment.h"
#include "profile_file.h"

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
  return 0;
}
