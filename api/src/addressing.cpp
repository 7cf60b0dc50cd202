// A controller's IPv4 settings: read, changed, or set back to the values
// stored at manufacture.
#include <tkcmdset.h>

#include "backend.h"
#include "blocks.h"
#include "ipv4_text.h"
#include "state.h"
#include "vantorlib.h"

namespace {

constexpr size_t kMacOffset = 61;
constexpr size_t kAddressOffset = 67;  // little-endian, unlike every other field
constexpr uint32_t kResetMask = 0xFFFFFF00u;

uint32_t load_le32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
         (uint32_t{bytes[3]} << 24);
}

}  // namespace

extern "C" {

VANTORLIB_API uint16_t api_get_vantor_ipaddr(uint8_t port, char* address, char* mask,
                                             char* gateway, char* mac) {
  using namespace vantorlib;
  if (address == nullptr || mask == nullptr || gateway == nullptr || mac == nullptr) {
    return TKCMDSET_INVALID_PARAM_ERR;
  }
  address[0] = mask[0] = gateway[0] = '\0';
  uint32_t values[3] = {};
  uint16_t status = backend::get_ip(port, &values[0], &values[1], &values[2]);
  if (status != 0) return status;
  uint8_t mac_bytes[6] = {};
  status = backend::get_mac(port, mac_bytes);
  if (status != 0) return status;
  format_ipv4(values[0], address);
  format_ipv4(values[1], mask);
  format_ipv4(values[2], gateway);
  format_mac(mac_bytes, mac);
  return 0;
}

VANTORLIB_API uint16_t api_set_vantor_ipaddr(uint8_t port, const char* address,
                                             const char* mask, const char* gateway) {
  using namespace vantorlib;
  uint32_t values[3] = {};
  if (!parse_ipv4(address, &values[0]) || !parse_ipv4(mask, &values[1]) ||
      !parse_ipv4(gateway, &values[2])) {
    return TKCMDSET_INVALID_PARAM_ERR;
  }
  return backend::set_ip(port, values[0], values[1], values[2]);
}

// The reset commands exist only on the second generation; a first-generation
// port is refused before anything is read.  A manufacturing block that fails
// its checksum holds no trustworthy address, so nothing is changed and the
// caller is told.
VANTORLIB_API uint16_t api_reset_default_tcp(uint8_t port) {
  using namespace vantorlib;
  if (is_first_generation(port)) return API_NOT_ON_FIRST_GENERATION;
  uint8_t block[blocks::kLargestLength] = {};
  const uint16_t status = read_block(port, blocks::kManufacturing, block);
  if (status != 0) return status;
  if (!block_valid(blocks::kManufacturing, block)) return API_INVALID_CONFIG_CRC_ERR;
  const uint16_t mac_status = tkcmdset_set_mac(port, block + kMacOffset);
  const uint32_t stored = load_le32(block + kAddressOffset);
  const uint16_t ip_status = tkcmdset_set_ip(port, stored, kResetMask, stored);
  return mac_status != 0 ? mac_status : ip_status;
}

}  // extern "C"
