// Big-endian byte cursors over caller-owned buffers.  Every multi-byte value
// to and from a controller goes through these, so no command code shifts
// bytes by hand.  They never allocate.
//
// Running off the end touches nothing: the cursor stops, a read gives 0, and
// the cursor stays failed from then on.  The caller makes a whole sequence of
// reads or writes and checks ok() once, so a short buffer becomes a status
// in every build rather than a read past the buffer.
#pragma once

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

inline uint16_t load_be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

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
    if (uint8_t* p = claim(1)) *p = v;
    return *this;
  }
  ByteWriter& be16(uint16_t v) {
    if (uint8_t* p = claim(2)) store_be16(p, v);
    return *this;
  }
  ByteWriter& be32(uint32_t v) {
    if (uint8_t* p = claim(4)) store_be32(p, v);
    return *this;
  }
  ByteWriter& f32(float v) { return be32(float_bits(v)); }
  ByteWriter& bytes(const void* src, size_t n) {
    if (uint8_t* p = claim(n); p != nullptr && n > 0) std::memcpy(p, src, n);
    return *this;
  }
  ByteWriter& zeros(size_t n) {
    if (uint8_t* p = claim(n); p != nullptr && n > 0) std::memset(p, 0, n);
    return *this;
  }

  size_t position() const { return pos_; }
  bool ok() const { return ok_; }

 private:
  // The next n bytes, or nullptr once they would not fit.
  uint8_t* claim(size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return nullptr;
    }
    uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

  uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t u8() {
    const uint8_t* p = take(1);
    return p != nullptr ? *p : 0;
  }
  uint16_t be16() {
    const uint8_t* p = take(2);
    return p != nullptr ? load_be16(p) : 0;
  }
  uint32_t be32() {
    const uint8_t* p = take(4);
    return p != nullptr ? load_be32(p) : 0;
  }
  float f32() { return bits_float(be32()); }
  // A failed copy zeroes dst, so no caller hands on stale bytes.
  void bytes(void* dst, size_t n) {
    if (n == 0) return;
    const uint8_t* p = take(n);
    if (p != nullptr) {
      std::memcpy(dst, p, n);
    } else {
      std::memset(dst, 0, n);
    }
  }
  void skip(size_t n) { take(n); }

  size_t position() const { return pos_; }
  bool ok() const { return ok_; }

 private:
  // The next n bytes, or nullptr once they are not all there.
  const uint8_t* take(size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace common
