// Opening and closing ports, the choice of generation (and so of the port's
// driver) that goes with it, and the calls that need nothing but that choice.
#include <initializer_list>

#include <kdx8.h>
#include <tkcmdset.h>

#include "driver.h"
#include "state.h"
#include "sysinfo.h"
#include "vantorlib.h"

using namespace vantorlib;

extern "C" {

VANTORLIB_API uint16_t api_init(uint8_t port, const char* product, const char* serial) {
  uint16_t status = tkcmdset_init_ex(port, product, serial);
  const bool second_not_found = status == TKCMDSET_DEVICE_NOT_FOUND_ERR;
  if (second_not_found) {
    status = kdx8_init_ex(port, product, serial);
    if (status == 0) set_first_generation(port, true);
  } else {
    set_first_generation(port, false);
  }
  clear_sysinfo();
  if (status != 0 || second_not_found) return status;
  status = read_sysinfo(port);
  scan_cached_revision();
  return status;
}

VANTORLIB_API uint16_t api_connect(uint8_t port, const char* reserved, const char* host) {
  uint16_t status = tkcmdset_connect(port, reserved, host);
  if (status != 0) return status;
  status = read_sysinfo(port);
  if (status == TKCMDSET_CRC_ERR) {
    // A first-generation controller: its answer does not pass the second
    // generation's frame check.
    tkcmdset_shutdown(port);
    status = kdx8_connect(port, reserved, host);
    if (status != 0) return status;
    set_first_generation(port, true);
    return 0;
  }
  set_first_generation(port, false);
  scan_cached_revision();
  return status;
}

VANTORLIB_API int api_connected_device(uint8_t port) {
  const Driver& driver = driver_for(port);
  uint16_t word = 0;
  if (driver.status(port, &word) != 0) return 0;
  return driver.generation;
}

VANTORLIB_API uint16_t api_shutdown(uint8_t port) {
  clear_sysinfo();
  state().firmware_revision = 0;
  return driver_for(port).shutdown(port);
}

VANTORLIB_API uint16_t api_get_status(uint8_t port) {
  uint16_t word = 0;
  const uint16_t status = driver_for(port).status(port, &word);
  return status != 0 ? status : word;
}

VANTORLIB_API uint16_t api_get_errors(uint8_t port, uint16_t* code, uint8_t* count) {
  return driver_for(port).get_errors(port, code, count);
}

VANTORLIB_API uint16_t api_get_vantor_version(uint8_t port, char* firmware, char* hardware,
                                              char* serial) {
  for (char* text : {firmware, hardware, serial}) {
    if (text != nullptr) text[0] = '\0';
  }
  return driver_for(port).get_versions(port, firmware, hardware, serial);
}

VANTORLIB_API uint16_t api_get_dll_version(void) { return API_DLL_VERSION; }

VANTORLIB_API uint16_t api_get_dll_full_version(void) { return API_DLL_VERSION; }

// The MAC address is read with api_get_vantor_ipaddr; these stay for clients
// built against the older interface.
VANTORLIB_API uint16_t api_get_mac(uint32_t, uint32_t) { return 0; }
VANTORLIB_API uint16_t api_set_mac(uint32_t, uint32_t) { return 0; }
VANTORLIB_API uint16_t api_get_manufacturing_mac(uint32_t, uint32_t) { return 0; }

}  // extern "C"
