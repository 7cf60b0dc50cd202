// Setting the network identity back to the values stored at manufacture.
#include <tkcmdset.h>

#include "blocks.h"
#include "gen2/gen2.h"

namespace vantorlib::gen2 {

namespace {

constexpr size_t kMacOffset = 61;
constexpr size_t kAddressOffset = 67;  // little-endian, unlike every other field
constexpr uint32_t kResetMask = 0xFFFFFF00u;

uint32_t load_le32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
         (uint32_t{bytes[3]} << 24);
}

}  // namespace

// A manufacturing block that fails its checksum holds no trustworthy
// address, so nothing is changed and the caller is told.
uint16_t reset_default_tcp(uint8_t port) {
  uint8_t block[blocks::kLargestLength] = {};
  const uint16_t status = read_block(port, blocks::kManufacturing, block);
  if (status != 0) return status;
  if (!block_valid(blocks::kManufacturing, block)) return API_INVALID_CONFIG_CRC_ERR;
  const uint16_t mac_status = tkcmdset_set_mac(port, block + kMacOffset);
  const uint32_t stored = load_le32(block + kAddressOffset);
  const uint16_t ip_status = tkcmdset_set_ip(port, stored, kResetMask, stored);
  return mac_status != 0 ? mac_status : ip_status;
}

}  // namespace vantorlib::gen2
