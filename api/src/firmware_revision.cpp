/*
 * Accepts a field only if it starts with the exact part number, then reads the decimal digits
 * after it.
 */
#include "firmware_revision.h"

#include <cstring>

namespace vantorlib {

namespace {
constexpr char kFirmwarePartNumber[] = "6300-000917-004.";
constexpr size_t kMaxRevisionDigits = 3;
}  // namespace

bool scan_firmware_revision(const char* field, size_t field_size, int32_t* revision) {
  const size_t prefix = sizeof kFirmwarePartNumber - 1;
  if (field_size < prefix || std::memcmp(field, kFirmwarePartNumber, prefix) != 0) return false;
  int32_t value = 0;
  size_t digits = 0;
  // Stops at the field's end, a non-digit or the third digit: "012" gives 12, and "0123" also
  // gives 12.
  for (size_t i = prefix; i < field_size && digits < kMaxRevisionDigits; ++i, ++digits) {
    if (field[i] < '0' || field[i] > '9') break;
    value = value * 10 + (field[i] - '0');
  }
  if (digits == 0) return false;
  *revision = value;
  return true;
}

}  // namespace vantorlib
