/*
 * Splits the text at its single colon, lets parse_port check the digits, and copies the host last,
 * so a refused text leaves host untouched and the port at 0.
 */
#include "common/host_port.h"

#include <cstring>

namespace common {

namespace {

bool parse_port(const char* digits, uint16_t* tcp_port) {
  if (*digits == '\0') return false;
  uint32_t value = 0;
  for (const char* c = digits; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(*c - '0');
    // Testing after each digit keeps value from wrapping, since it never exceeds 65535 * 10 + 9.
    // Leading zeros are accepted: "0080" gives 80.
    if (value > 0xFFFF) return false;
  }
  if (value == 0) return false;
  *tcp_port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

bool split_host_port(const char* text, char (&host)[kHostTextSize], uint16_t* tcp_port) {
  *tcp_port = 0;
  if (text == nullptr || text[0] == '\0' || text[0] == '[') return false;
  const char* colon = std::strchr(text, ':');
  // A second colon is an IPv6 address, which the controllers do not speak.
  if (colon != nullptr && std::strchr(colon + 1, ':') != nullptr) return false;
  const size_t length = colon != nullptr ? static_cast<size_t>(colon - text) : std::strlen(text);
  // Refuses ":1240", which has no host, and keeps one byte for the terminator.
  if (length == 0 || length >= kHostTextSize) return false;
  if (colon != nullptr && !parse_port(colon + 1, tcp_port)) return false;
  std::memcpy(host, text, length);
  host[length] = '\0';
  return true;
}

}  // namespace common
