// A controller's IPv4 settings: read, changed, or set back to the values
// stored at manufacture.
#include <tkcmdset.h>

#include "driver.h"
#include "ipv4_text.h"
#include "vantorlib.h"

extern "C" {

VANTORLIB_API uint16_t api_get_vantor_ipaddr(uint8_t port, char* address, char* mask, char* gateway,
                                             char* mac) {
  using namespace vantorlib;
  if (address == nullptr || mask == nullptr || gateway == nullptr || mac == nullptr) {
    return TKCMDSET_INVALID_PARAM_ERR;
  }
  // Emptied before the first exchange, so a failed read leaves three terminated texts; mac stays
  // untouched until success.
  address[0] = mask[0] = gateway[0] = '\0';
  const Driver& driver = driver_for(port);
  uint32_t values[3] = {};
  uint16_t status = driver.get_ip(port, &values[0], &values[1], &values[2]);
  if (status != 0) return status;
  uint8_t mac_bytes[6] = {};
  status = driver.get_mac(port, mac_bytes);
  if (status != 0) return status;
  // Formatting waits for both reads: if the MAC read fails, the addresses already received are
  // dropped and the three texts stay empty.
  format_ipv4(values[0], address);
  format_ipv4(values[1], mask);
  format_ipv4(values[2], gateway);
  format_mac(mac_bytes, mac);
  return 0;
}

VANTORLIB_API uint16_t api_set_vantor_ipaddr(uint8_t port, const char* address, const char* mask,
                                             const char* gateway) {
  using namespace vantorlib;
  uint32_t values[3] = {};
  // All three texts are parsed before anything is sent, so a bad gateway cannot leave a new
  // address half applied. NULL is not tested here; parse_ipv4 has to refuse it.
  if (!parse_ipv4(address, &values[0]) || !parse_ipv4(mask, &values[1]) ||
      !parse_ipv4(gateway, &values[2])) {
    return TKCMDSET_INVALID_PARAM_ERR;
  }
  return driver_for(port).set_ip(port, values[0], values[1], values[2]);
}

VANTORLIB_API uint16_t api_reset_default_tcp(uint8_t port) {
  // No generation test here: the port's driver entry decides whether the reset is available.
  return vantorlib::driver_for(port).reset_default_tcp(port);
}

}  // extern "C"
