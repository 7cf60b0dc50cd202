// Big-endian byte cursors over caller-owned buffers.  Every multi-byte value
// to and from a controller goes through these, so no command code shifts
// bytes by hand.  They never allocate; running off the end is a programming
// error caught by the bounds the caller passes.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace common {

inline void store_be16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

inline void store_be32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

inline uint16_t load_be16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t load_be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline uint32_t float_bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

inline float bits_float(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

class ByteWriter {
 public:
  ByteWriter(uint8_t* data, size_t size) : data_(data), size_(size) {}

  ByteWriter& u8(uint8_t v) {
    assert(pos_ + 1 <= size_);
    data_[pos_++] = v;
    return *this;
  }
  ByteWriter& be16(uint16_t v) {
    assert(pos_ + 2 <= size_);
    store_be16(data_ + pos_, v);
    pos_ += 2;
    return *this;
  }
  ByteWriter& be32(uint32_t v) {
    assert(pos_ + 4 <= size_);
    store_be32(data_ + pos_, v);
    pos_ += 4;
    return *this;
  }
  ByteWriter& f32(float v) { return be32(float_bits(v)); }
  ByteWriter& bytes(const void* src, size_t n) {
    assert(pos_ + n <= size_);
    std::memcpy(data_ + pos_, src, n);
    pos_ += n;
    return *this;
  }
  ByteWriter& zeros(size_t n) {
    assert(pos_ + n <= size_);
    std::memset(data_ + pos_, 0, n);
    pos_ += n;
    return *this;
  }

  size_t position() const { return pos_; }

 private:
  uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t u8() {
    assert(pos_ + 1 <= size_);
    return data_[pos_++];
  }
  uint16_t be16() {
    assert(pos_ + 2 <= size_);
    uint16_t v = load_be16(data_ + pos_);
    pos_ += 2;
    return v;
  }
  uint32_t be32() {
    assert(pos_ + 4 <= size_);
    uint32_t v = load_be32(data_ + pos_);
    pos_ += 4;
    return v;
  }
  float f32() { return bits_float(be32()); }
  void bytes(void* dst, size_t n) {
    assert(pos_ + n <= size_);
    std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
  }
  void skip(size_t n) {
    assert(pos_ + n <= size_);
    pos_ += n;
  }

  size_t position() const { return pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace common
