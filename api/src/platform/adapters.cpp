/*
 * Takes the system's interface list, keeps the entries that have both an IPv4 address and a
 * netmask, and copies them into the caller's array, so nothing returned points into the list once
 * it is freed.
 */
#include "platform/adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstdio>

namespace vantorlib::platform {

size_t list_ipv4_addresses(InterfaceAddress* entries, size_t max) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  size_t count = 0;
  for (const ifaddrs* item = list; item != nullptr && count < max; item = item->ifa_next) {
    // getifaddrs may give an entry without an address, so the pointer is tested before its family
    // is read.
    if (item->ifa_addr == nullptr || item->ifa_netmask == nullptr ||
        item->ifa_addr->sa_family != AF_INET) {
      continue;
    }
    InterfaceAddress& entry = entries[count++];
    std::snprintf(entry.name, sizeof entry.name, "%s", item->ifa_name ? item->ifa_name : "");
    entry.address = ntohl(reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr.s_addr);
    entry.netmask = ntohl(reinterpret_cast<const sockaddr_in*>(item->ifa_netmask)->sin_addr.s_addr);
  }
  freeifaddrs(list);
  return count;
}

}  // namespace vantorlib::platform
