/*
 * Points the settings, runtime and simulated-device variables at one temporary folder.
 */
#include "bench_environment.h"

#include <cstdlib>

#include "vantorsim/test_environment.h"

namespace bench {

const std::string& scratch_folder() {
  static const vantorsim::testing::TempDir folder;
  // Runs once, after folder exists, so later calls leave a caller's own change to these variables
  // alone.
  static const bool pointed = [] {
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "VANTORSIM_HID_DIR"}) {
      setenv(name, folder.path().c_str(), 1);
    }
    return true;
  }();
  (void)pointed;
  return folder.path();
}

void write_tcp_port_setting(uint16_t port) {
  vantorsim::testing::point_tcp_port_setting(scratch_folder(), port);
}

}  // namespace bench
