// The local IPv4 interface addresses, in the system's order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorlib::platform {

constexpr size_t kInterfaceNameSize = 32;

struct InterfaceAddress {
  char name[kInterfaceNameSize];  // at most 31 characters and a NUL
  uint32_t address;               // host byte order
  uint32_t netmask;               // host byte order
};

// Fills at most max entries; an interface with several IPv4 addresses gives
// one entry per address.  0 when the list cannot be had.
size_t list_ipv4_addresses(InterfaceAddress* entries, size_t max);

}  // namespace vantorlib::platform
