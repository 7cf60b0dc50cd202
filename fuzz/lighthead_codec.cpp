// The light-head codec: any 128-byte block a controller returns decodes
// without reading or writing outside block and record, and any record a
// caller fills (NaN, infinities and huge values included) encodes into a
// sealed block of the light-head format whose date stamp ends inside its
// field.  The input is the block, then the record, then the time stamp.
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/stored_block.h"
#include "lighthead_codec.h"

namespace {

template <class T>
size_t take(const uint8_t*& data, size_t& size, T* into) {
  size_t count = size < sizeof *into ? size : sizeof *into;
  std::memcpy(into, data, count);
  data += count;
  size -= count;
  return count;
}

// Only the times a clock gives: the stamp is always made from local time.
std::tm stamp_time(const uint8_t (&bytes)[6]) {
  std::tm time{};
  time.tm_mday = 1 + bytes[0] % 31;
  time.tm_mon = bytes[1] % 12;
  time.tm_year = (bytes[2] << 8 | bytes[3]) % 8100;  // 1900 to 9999
  time.tm_hour = bytes[4] % 24;
  time.tm_min = bytes[5] % 60;
  return time;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t block[linkwerk::kLightheadBlockSize] = {};
  tkcmdset_lighthead_record record{};
  uint8_t time_bytes[6] = {};
  take(data, size, &block);
  take(data, size, &record);
  take(data, size, &time_bytes);

  tkcmdset_lighthead_record decoded{};
  linkwerk::decode_lighthead_block(block, &decoded);

  uint8_t encoded[linkwerk::kLightheadBlockSize];
  linkwerk::encode_lighthead_block(record, stamp_time(time_bytes), encoded);
  if (!common::stored_block_valid(encoded, sizeof encoded, linkwerk::kLightheadFormat)) {
    std::abort();
  }
  linkwerk::decode_lighthead_block(encoded, &decoded);
  if (std::memchr(decoded.date_stamp, '\0', sizeof decoded.date_stamp) == nullptr) std::abort();
  return 0;
}
