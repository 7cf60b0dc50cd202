/*
 * Picks the interfaces to search from a list of local IPv4 addresses. select_adapters walks the
 * list once and keeps an entry only if its address is private, its name is allowed and no earlier
 * entry with that name was taken. The caller's array doubles as the record of names already
 * chosen.
 */
#include "discovery_adapters.h"

#include <cstring>

namespace vantorlib {

namespace {

struct Network {
  uint32_t base;
  uint32_t mask;
};
constexpr Network kPrivateNetworks[] = {
    {0x0A000000u, 0xFF000000u},  // 10.0.0.0/8
    {0xAC100000u, 0xFFF00000u},  // 172.16.0.0/12
    {0xC0A80000u, 0xFFFF0000u},  // 192.168.0.0/16
};

bool already_chosen(const char* name, const Adapter* chosen, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (std::strcmp(chosen[i].name, name) == 0) return true;
  }
  return false;
}

}  // namespace

bool is_private_ipv4(uint32_t address) {
  for (const Network& network : kPrivateNetworks) {
    if ((address & network.mask) == network.base) return true;
  }
  return false;
}

// Names must match in full, spaces included: eth1 does not match eth10, and a space after a comma
// counts as part of the next name.
bool interface_allowed(const char* name, const char* allowed) {
  if (allowed == nullptr) return true;
  const size_t length = std::strlen(name);
  for (const char* item = allowed; *item != '\0';) {
    const char* end = std::strchr(item, ',');
    const size_t item_length = end ? static_cast<size_t>(end - item) : std::strlen(item);
    if (item_length == length && length > 0 && std::strncmp(item, name, length) == 0) return true;
    if (end == nullptr) break;
    item = end + 1;
  }
  return false;
}

size_t select_adapters(const platform::InterfaceAddress* addresses, size_t count,
                       const char* allowed, Adapter* out, size_t max) {
  size_t chosen = 0;
  for (size_t i = 0; i < count && chosen < max; ++i) {
    const platform::InterfaceAddress& entry = addresses[i];
    if (!is_private_ipv4(entry.address) || !interface_allowed(entry.name, allowed) ||
        already_chosen(entry.name, out, chosen)) {
      continue;
    }
    Adapter& adapter = out[chosen++];
    std::memcpy(adapter.name, entry.name, sizeof adapter.name);
    adapter.name[sizeof adapter.name - 1] = '\0';
    adapter.address = entry.address;
    // Sets the host bits: under a 24-bit netmask a last byte of 20 becomes 255.
    adapter.broadcast = entry.address | ~entry.netmask;
  }
  return chosen;
}

}  // namespace vantorlib
