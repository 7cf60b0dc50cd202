// The desktop program's connections file as the program reads it: the input
// is the file; a file that is not a JSON array reads as no entries, and
// every entry it gives can be shown and turned back into a connection.
#include <cstdlib>

#include "vantorclient/connections_file.h"
#include "fuzz_environment.h"
#include "qt_json_leak.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::write_private_file("connections.json", data, size);
  DeviceList entries;
  if (!connections::readConnectionsFile(QString::fromStdString(path), &entries)) {
    if (!entries.empty()) std::abort();
    return 0;
  }
  for (const Device_t& device : entries) {
    const QString text = connections::connectionText(device);
    connections::deviceFromConnectionText(text);
    connections::canonicalAddress(connections::addressOf(device));
  }
  return 0;
}
