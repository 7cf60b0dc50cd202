// The shape of a generation's opcode table: one row per command, holding
// everything the simulated controller needs to take a request and answer it.
// The two lengths have types of their own with explicit constructors, so a
// row that swapped them, or gave a bare number, does not compile.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorsim {

template <class Tag>
class PayloadLength {
 public:
  explicit constexpr PayloadLength(uint8_t bytes) : bytes_(bytes) {}
  // The command's frame says how long it is; its handler checks it.
  static constexpr PayloadLength variable() { return PayloadLength(kVariable); }

  constexpr bool fixed() const { return bytes_ != kVariable; }
  constexpr size_t bytes() const { return bytes_; }

 private:
  // No command of either generation comes near 255 bytes.
  static constexpr uint8_t kVariable = 0xFF;
  uint8_t bytes_;
};

using RequestLength = PayloadLength<struct RequestLengthTag>;
using ResponseLength = PayloadLength<struct ResponseLengthTag>;

// Handler returns 0 or the controller status that refuses the request.
template <class Handler>
struct OpcodeRow {
  const char* name;
  uint8_t code;
  RequestLength request;
  ResponseLength response;
  Handler handler;
};

// Null for a code the table does not hold.
template <class Row, size_t N>
const Row* find_opcode(const Row (&table)[N], uint8_t code) {
  for (const Row& row : table) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// Two rows for one code would leave the second unreachable.
template <class Row, size_t N>
constexpr bool codes_unique(const Row (&table)[N]) {
  for (size_t i = 0; i < N; ++i) {
    for (size_t j = i + 1; j < N; ++j) {
      if (table[i].code == table[j].code) return false;
    }
  }
  return true;
}

}  // namespace vantorsim
