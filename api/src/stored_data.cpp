// The client's own 120 bytes in EEPROM, and the user data word.
#include <cstring>

#include <tkcmdset.h>

#include "blocks.h"
#include "driver.h"
#include "vantorlib.h"

namespace {

// The client's bytes start here, so a full 120 bytes fill block bytes 8 to 127.
constexpr size_t kDataOffset = 8;
constexpr uint8_t kStoredDataHeader[] = {0x00, 0x06, 0x01, 0x00};  // format 6, then constants
constexpr size_t kHeaderOffset = 2;

constexpr uint16_t kUserDataSpecial = 112;

// Both directions refuse a long length before any traffic, then read the
// whole block: a write keeps the bytes it does not set.
uint16_t load_stored_block(uint8_t port, const void* data, uint8_t length, uint8_t* block) {
  if (length > API_STORED_DATA_MAX) return API_INVALID_STORAGE_LEN_ERR;
  // Null is refused even when length is 0.
  if (data == nullptr) return TKCMDSET_INVALID_PARAM_ERR;
  return vantorlib::read_block(port, vantorlib::blocks::kStoredData, block);
}

// Shifts the field down to bit 0, then masks it; a null target skips just that field.
template <typename T>
void store_field(T* target, uint32_t word, unsigned shift, uint32_t mask) {
  if (target != nullptr) *target = static_cast<T>((word >> shift) & mask);
}

}  // namespace

extern "C" {

VANTORLIB_API uint16_t api_get_stored_data(uint8_t port, uint8_t* data, uint8_t length) {
  using namespace vantorlib;
  uint8_t block[blocks::kLargestLength] = {};
  const uint16_t status = load_stored_block(port, data, length, block);
  if (status != 0) return status;
  // The block is checked before the copy, so the client's buffer stays unchanged when the check
  // fails.
  if (!block_valid(blocks::kStoredData, block)) return API_INVALID_STORAGE_CRC_ERR;
  std::memcpy(data, block + kDataOffset, length);
  return 0;
}

VANTORLIB_API uint16_t api_set_stored_data(uint8_t port, const uint8_t* data, uint8_t length) {
  using namespace vantorlib;
  uint8_t block[blocks::kLargestLength] = {};
  const uint16_t status = load_stored_block(port, data, length, block);
  // Unlike the getter, this does not call block_valid: a block that fails its check can still be
  // written anew.
  if (status != 0) return status;
  // Only the first length bytes change; later ones keep what was just read.
  std::memcpy(block + kDataOffset, data, length);
  // Rewritten on every call into block bytes 2 to 5, and before sealing, so that the sealed block
  // includes it.
  std::memcpy(block + kHeaderOffset, kStoredDataHeader, sizeof kStoredDataHeader);
  return seal_and_write_block(port, blocks::kStoredData, block);
}

VANTORLIB_API uint16_t api_get_user_data(uint8_t port, uint16_t* a, uint8_t* b, uint8_t* c,
                                         uint8_t* d, uint8_t* e, uint8_t* f) {
  uint32_t word = 0;
  const uint16_t status = vantorlib::driver_for(port).special(port, kUserDataSpecial, 0, &word);
  if (status != 0) return status;
  // One word holds all six values, lowest bits first: 0x12345678 gives a = 0x678, b = 5, c = 4, d
  // = 3, e = 2 and f = 1.
  store_field(a, word, 0, 0xFFF);
  store_field(b, word, 12, 0xF);
  store_field(c, word, 16, 0xF);
  store_field(d, word, 20, 0xF);
  store_field(e, word, 24, 0xF);
  store_field(f, word, 28, 0xF);
  return 0;
}

}  // extern "C"
