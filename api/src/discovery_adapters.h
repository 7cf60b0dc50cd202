// Which local interfaces the network search asks on: one private IPv4
// address per interface, at most eight interfaces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/adapters.h"

namespace vantorlib {

constexpr size_t kMaxAdapters = 8;

// Confines the search to the named interfaces (comma-separated).  Set but
// empty, it confines the search to nothing.
constexpr char kDiscoveryInterfacesVariable[] = "VANTOR_DISCOVERY_INTERFACES";

struct Adapter {
  char name[platform::kInterfaceNameSize];
  uint32_t address;    // host byte order
  uint32_t broadcast;  // host byte order
};

// 10.0.0.0/8, 172.16.0.0/12 and 192.168.0.0/16.
bool is_private_ipv4(uint32_t address);

// allowed: the variable's value, or nullptr when it is not set.
bool interface_allowed(const char* name, const char* allowed);

// Takes, per interface name in order of first appearance, its first private
// address.  Returns the number of adapters written to out (at most max).
size_t select_adapters(const platform::InterfaceAddress* addresses, size_t count,
                       const char* allowed, Adapter* out, size_t max);

}  // namespace vantorlib
