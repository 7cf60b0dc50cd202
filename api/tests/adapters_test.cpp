#include "discovery_adapters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vantorlib {
namespace {

// The item starts zeroed and at most size - 1 bytes are copied, so the name keeps its terminating
// zero even when it is cut.
platform::InterfaceAddress entry(const char* name, uint32_t address, uint32_t netmask) {
  platform::InterfaceAddress item{};
  std::memcpy(item.name, name, std::min(std::strlen(name), sizeof item.name - 1));
  item.address = address;
  item.netmask = netmask;
  return item;
}

std::vector<Adapter> select(const std::vector<platform::InterfaceAddress>& list,
                            const char* allowed, size_t max = kMaxAdapters) {
  // The buffer holds kMaxAdapters entries whatever max says, so max must not be larger. The
  // returned count then trims the unused entries.
  std::vector<Adapter> out(kMaxAdapters);
  out.resize(select_adapters(list.data(), list.size(), allowed, out.data(), max));
  return out;
}

TEST(DiscoveryAdapters, PrivateRangesAndBroadcastAddresses) {
  struct Case {
    uint32_t address;
    uint32_t netmask;
    bool searched;
    uint32_t broadcast;
  };
  const Case cases[] = {
      {0xC0A80114u, 0xFFFFFF00u, true, 0xC0A801FFu},  // 192.168.1.20/24
      {0xAC100501u, 0xFFFF0000u, true, 0xAC10FFFFu},  // 172.16.5.1/16
      {0x0A010203u, 0xFF000000u, true, 0x0AFFFFFFu},  // 10.1.2.3/8
      {0xAC140001u, 0xFFFFFF00u, true, 0xAC1400FFu},  // 172.20.0.1/24
      {0xAC1F0001u, 0xFFFF0000u, true, 0xAC1FFFFFu},  // 172.31.0.1, last of the /12
      {0xAC200001u, 0xFFFF0000u, false, 0},           // 172.32.0.1
      {0xAC0F0001u, 0xFFFF0000u, false, 0},           // 172.15.0.1
      {0xA9FE0304u, 0xFFFF0000u, false, 0},           // 169.254.3.4
      {0x7F000001u, 0xFF000000u, false, 0},           // loopback
      {0xC0A90001u, 0xFFFF0000u, false, 0},           // 192.169.0.1
      {0x08080808u, 0xFFFFFF00u, false, 0},           // public
  };
  for (const auto& c : cases) {
    const auto adapters = select({entry("eth0", c.address, c.netmask)}, nullptr);
    ASSERT_EQ(adapters.size(), c.searched ? 1u : 0u) << std::hex << c.address;
    if (c.searched) {
      EXPECT_EQ(adapters[0].address, c.address);
      EXPECT_EQ(adapters[0].broadcast, c.broadcast);
      EXPECT_STREQ(adapters[0].name, "eth0");
    }
  }
}

TEST(DiscoveryAdapters, FirstPrivateAddressPerInterfaceInOrder) {
  const auto adapters =
      select({entry("lo", 0x7F000001u, 0xFF000000u), entry("eth0", 0xA9FE0304u, 0xFFFF0000u),
              entry("eth1", 0x0A000001u, 0xFF000000u), entry("eth0", 0xC0A80114u, 0xFFFFFF00u),
              entry("eth0", 0xC0A80214u, 0xFFFFFF00u), entry("eth1", 0x0A000002u, 0xFF000000u)},
             nullptr);
  ASSERT_EQ(adapters.size(), 2u);
  EXPECT_STREQ(adapters[0].name, "eth1");
  EXPECT_EQ(adapters[0].address, 0x0A000001u);
  EXPECT_STREQ(adapters[1].name, "eth0");
  EXPECT_EQ(adapters[1].address, 0xC0A80114u);
}

TEST(DiscoveryAdapters, AtMostEightAdapters) {
  std::vector<platform::InterfaceAddress> list;
  char names[10][8];
  for (int i = 0; i < 10; ++i) {
    std::snprintf(names[i], sizeof names[i], "eth%d", i);
    list.push_back(entry(names[i], 0x0A000001u + static_cast<uint32_t>(i << 8), 0xFFFFFF00u));
  }
  EXPECT_EQ(select(list, nullptr).size(), 8u);
}

TEST(DiscoveryAdapters, ConfinedToNamedInterfaces) {
  // The name veth-a begins veth-ab, so a comparison by prefix would let one entry too many
  // through.
  const std::vector<platform::InterfaceAddress> list = {
      entry("eth0", 0xC0A80114u, 0xFFFFFF00u), entry("veth-a", 0xC0A84D01u, 0xFFFFFF00u),
      entry("veth-ab", 0xC0A84E01u, 0xFFFFFF00u), entry("veth-b", 0xC0A84F01u, 0xFFFFFF00u)};
  struct Case {
    const char* allowed;
    std::vector<const char*> want;
  };
  const Case cases[] = {
      {"veth-a", {"veth-a"}},
      {"veth-b,veth-a", {"veth-a", "veth-b"}},  // the system's order, not the list's
      {"veth", {}},                             // whole names only
      {"", {}},                                 // set but empty: nothing
      {",eth0,", {"eth0"}},
  };
  for (const auto& c : cases) {
    const auto adapters = select(list, c.allowed);
    ASSERT_EQ(adapters.size(), c.want.size()) << '"' << c.allowed << '"';
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_STREQ(adapters[i].name, c.want[i]);
  }
}

}  // namespace
}  // namespace vantorlib
