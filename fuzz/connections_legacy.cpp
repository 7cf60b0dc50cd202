// The older software's "tcpdata.bin" connection files as the desktop
// program reads them: the input is the file, of any length and content; a
// file larger than the older software wrote gives no entries, any other at
// most one file's worth.
#include <cstdlib>

#include "fuzz_environment.h"
#include "vantorclient/legacy_connections_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::write_private_file("tcpdata.bin", data, size);
  DeviceList entries;
  const bool read = connections::readLegacyConnectionsFile(QString::fromStdString(path), &entries);
  if (read == (size > static_cast<size_t>(connections::kLegacyFileMaxSize))) std::abort();
  if (entries.size() > static_cast<size_t>(connections::kLegacyEntriesPerFile)) std::abort();
  for (const Device_t& device : entries) connections::connectionText(device);
  return 0;
}
