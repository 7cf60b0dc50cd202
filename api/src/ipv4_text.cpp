/*
 * Converts IPv4 addresses between dotted text and a 32-bit number, and prints hardware addresses
 * as text. Parsing moves one cursor through the text and stores the result only after the last
 * check, so a refused text leaves the caller's value untouched.
 */
#include "ipv4_text.h"

#include <cstdio>

namespace vantorlib {

namespace {
constexpr int kMaxOctetDigits = 3;
}

bool parse_ipv4(const char* text, uint32_t* value) {
  if (text == nullptr) return false;
  uint32_t result = 0;
  const char* cursor = text;
  for (int octet = 0; octet < 4; ++octet) {
    if (octet > 0 && *cursor++ != '.') return false;
    unsigned number = 0;
    int digits = 0;
    // A fourth digit ends the loop unread, so "0001.2.3.4" fails at the next point check.
    while (*cursor >= '0' && *cursor <= '9' && digits < kMaxOctetDigits) {
      number = number * 10 + static_cast<unsigned>(*cursor++ - '0');
      ++digits;
    }
    if (digits == 0 || number > 255) return false;
    result = (result << 8) | number;
  }
  if (*cursor != '\0') return false;
  *value = result;
  return true;
}

void format_ipv4(uint32_t value, char* text) {
  std::snprintf(text, 16, "%u.%u.%u.%u", (value >> 24) & 0xFFu, (value >> 16) & 0xFFu,
                (value >> 8) & 0xFFu, value & 0xFFu);
}

void format_mac(const uint8_t mac[6], char* text) {
  std::snprintf(text, 18, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                mac[5]);
}

}  // namespace vantorlib
