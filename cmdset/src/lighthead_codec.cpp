#include "lighthead_codec.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/bytes.h"
#include "common/stored_block.h"

namespace linkwerk {
namespace {

constexpr size_t kFormatOffset = 2;
constexpr size_t kConstantsOffset = 4;
constexpr uint8_t kConstants[] = {0x01, 0x00, 0x0F, 0x07};
constexpr size_t kIdentificationOffset = 8;
constexpr size_t kIdentificationSize = 16;
constexpr size_t kDateStampOffset = 24;
constexpr size_t kChannelsOffset = 48;
constexpr size_t kChannelSize = 20;
constexpr size_t kChannelCount = 4;

constexpr float kTenths = 10.0f;
constexpr float kThousandths = 1000.0f;

static_assert(kChannelsOffset + kChannelCount * kChannelSize == kLightheadBlockSize,
              "the four channel entries end the block");

// Beyond this a float has no int64 form; such a value stores 0.
constexpr float kTruncationLimit = 9.2e18f;

int64_t truncate_toward_zero(float value) {
  if (!(std::fabs(value) < kTruncationLimit)) return 0;
  return static_cast<int64_t>(value);
}

void encode_channel(const tkcmdset_lighthead_channel& channel, uint8_t* out) {
  auto nibbles =
      static_cast<uint8_t>(((channel.high_nibble & 0x0F) << 4) | (channel.low_nibble & 0x0F));
  common::ByteWriter(out, kChannelSize)
      .be16(encode_scaled(channel.tenths_a, kTenths))
      .be16(encode_scaled(channel.thousandths_a, kThousandths))
      .be32(channel.raw)
      .be16(encode_scaled(channel.thousandths_b, kThousandths))
      .u8(encode_whole(channel.whole))
      .u8(nibbles)
      .be16(encode_scaled(channel.tenths_b, kTenths))
      .be16(encode_scaled(channel.thousandths_c, kThousandths))
      .be16(encode_scaled(channel.thousandths_d, kThousandths))
      .be16(encode_scaled(channel.thousandths_e, kThousandths));
}

void decode_channel(const uint8_t* in, tkcmdset_lighthead_channel* channel) {
  common::ByteReader r(in, kChannelSize);
  channel->tenths_a = decode_scaled(r.be16(), kTenths);
  channel->thousandths_a = decode_scaled(r.be16(), kThousandths);
  channel->raw = r.be32();
  channel->thousandths_b = decode_scaled(r.be16(), kThousandths);
  channel->whole = static_cast<float>(r.u8());
  uint8_t nibbles = r.u8();
  channel->high_nibble = nibbles >> 4;
  channel->low_nibble = nibbles & 0x0F;
  channel->tenths_b = decode_scaled(r.be16(), kTenths);
  channel->thousandths_c = decode_scaled(r.be16(), kThousandths);
  channel->thousandths_d = decode_scaled(r.be16(), kThousandths);
  channel->thousandths_e = decode_scaled(r.be16(), kThousandths);
}

}  // namespace

uint16_t encode_scaled(float value, float scale) {
  // The product is rounded to single precision before truncation: 0.29 * 1000
  // stores 290, where a double product would truncate to 289.
  const float scaled = value * scale;
  return static_cast<uint16_t>(truncate_toward_zero(scaled) & 0xFFFF);
}

float decode_scaled(uint16_t stored, float scale) { return static_cast<float>(stored) / scale; }

uint8_t encode_whole(float value) {
  return static_cast<uint8_t>(truncate_toward_zero(value) & 0xFF);
}

void format_date_stamp(const std::tm& local_time, char* out, size_t size) {
  char month[32];
  if (std::strftime(month, sizeof month, "%b", &local_time) == 0) month[0] = '\0';
  std::snprintf(out, size, "%d-%s-%d %d:%02d", local_time.tm_mday, month, local_time.tm_year + 1900,
                local_time.tm_hour, local_time.tm_min);
}

void encode_lighthead_block(const tkcmdset_lighthead_record& record, const std::tm& local_time,
                            uint8_t (&block)[kLightheadBlockSize]) {
  std::memset(block, 0, sizeof block);
  common::store_be16(block + kFormatOffset, kLightheadFormat);
  std::memcpy(block + kConstantsOffset, kConstants, sizeof kConstants);
  std::memcpy(block + kIdentificationOffset, record.identification, kIdentificationSize);
  format_date_stamp(local_time, reinterpret_cast<char*>(block + kDateStampOffset), kDateStampSize);
  for (size_t k = 0; k < kChannelCount; ++k) {
    encode_channel(record.channel[k], block + kChannelsOffset + k * kChannelSize);
  }
  common::stored_block_seal(block, sizeof block);
}

void decode_lighthead_block(const uint8_t (&block)[kLightheadBlockSize],
                            tkcmdset_lighthead_record* record) {
  std::memcpy(record->identification, block + kIdentificationOffset, kIdentificationSize);
  std::memcpy(record->date_stamp, block + kDateStampOffset, kDateStampSize);
  for (size_t k = 0; k < kChannelCount; ++k) {
    decode_channel(block + kChannelsOffset + k * kChannelSize, &record->channel[k]);
  }
}

}  // namespace linkwerk
