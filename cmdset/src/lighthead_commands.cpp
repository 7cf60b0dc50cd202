// Reading and writing a light head's definition block.  Built on the EEPROM
// block transfer, so the lock is taken per chunk, not for the whole block.
#include <ctime>

#include "eeprom_blocks.h"
#include "lighthead_codec.h"
#include "tkcmdset.h"

namespace {

// The four blocks the controller keeps, by type.
bool lighthead_address(uint8_t type, uint16_t* address) {
  static constexpr uint16_t kAddresses[] = {0x2000, 0x1300, 0x2090, 0x1380};
  if (type >= sizeof kAddresses / sizeof kAddresses[0]) return false;
  *address = kAddresses[type];
  return true;
}

std::tm local_now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

extern "C" {

TKCMDSET_API uint16_t tkcmdset_get_lighthead_data(uint8_t port, uint8_t type,
                                                  tkcmdset_lighthead_record* record) {
  uint16_t address = 0;
  if (!lighthead_address(type, &address)) return API_INVALID_CHAN_ERR;
  uint8_t block[linkwerk::kStoredBlockSize];
  bool valid = false;
  uint16_t status =
      linkwerk::read_stored_block(port, address, linkwerk::kLightheadFormat, block, &valid);
  if (status != 0) return status;
  if (!valid) return TKCMDSET_INVALID_LIGHTHEAD_CRC_ERR;
  linkwerk::decode_lighthead_block(block, record);
  return 0;
}

TKCMDSET_API uint16_t tkcmdset_set_lighthead_data(uint8_t port, uint8_t type,
                                                  const tkcmdset_lighthead_record* record) {
  uint16_t address = 0;
  if (!lighthead_address(type, &address)) return API_INVALID_CHAN_ERR;
  uint8_t block[linkwerk::kLightheadBlockSize];
  linkwerk::encode_lighthead_block(*record, local_now(), block);
  return linkwerk::write_block(port, linkwerk::BlockKind::EepromWrite, address, block,
                               sizeof block);
}

}  // extern "C"
