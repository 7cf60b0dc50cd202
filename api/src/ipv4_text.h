// Dotted IPv4 texts as clients read and write them.  Values carry the first
// octet in their most significant byte, as the controllers take them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorlib {

// Exactly four decimal numbers 0 to 255 separated by points, nothing else
// (no sign, no blanks, at most three digits each).
bool parse_ipv4(const char* text, uint32_t* value);

// "%d.%d.%d.%d"; text holds at least 16 bytes.
void format_ipv4(uint32_t value, char* text);

// "%02X:%02X:%02X:%02X:%02X:%02X"; text holds at least 18 bytes.
void format_mac(const uint8_t mac[6], char* text);

}  // namespace vantorlib
