// The list a search of all adapters at once fills: the same as one adapter
// after another would give, whatever order the answers arrive in.
#include "discovery_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantorlib {
namespace {

struct Arrival {
  size_t adapter;
  uint32_t address;
};

struct ListCase {
  const char* name;
  uint16_t capacity;
  std::vector<Arrival> arrivals;
  std::vector<uint32_t> listed;
  std::vector<bool> room_after;  // has_room_for(0), (1), ... at the end
};

TEST(DiscoveryFoundList, ListsAdapterByAdapterInArrivalOrderCutAtCapacity) {
  // clang-format off
  const ListCase cases[] = {
      {"later adapters answering first", 8, {{1, 20}, {0, 10}, {2, 30}, {0, 11}, {1, 21}},
       {10, 11, 20, 21, 30}, {true, true, true}},
      {"a repeat on one adapter, the same controller on another", 8, {{0, 10}, {0, 10}, {1, 10}},
       {10, 10}, {true, true}},
      {"a later adapter's answers make way", 2, {{1, 20}, {1, 21}, {0, 10}, {0, 11}, {1, 22}},
       {10, 11}, {false, false}},
      {"the first adapter fills the list", 1, {{0, 10}, {0, 11}, {1, 20}}, {10}, {false, false}},
      {"the adapters before fill it while a later one waits", 2, {{0, 10}, {1, 20}, {2, 30}},
       {10, 20}, {true, false, false}},
      {"no room at all", 0, {{0, 10}}, {}, {false}},
  };
  // clang-format on
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> addresses(c.capacity + 1, 0xFFFFFFFFu);
    FoundList found(addresses.data(), c.capacity);
    for (const Arrival& arrival : c.arrivals) found.add(arrival.adapter, arrival.address);
    ASSERT_EQ(found.count(), c.listed.size());
    EXPECT_EQ(std::vector<uint32_t>(addresses.begin(), addresses.begin() + found.count()),
              c.listed);
    EXPECT_EQ(addresses[c.capacity], 0xFFFFFFFFu);  // nothing past the capacity
    for (size_t i = 0; i < c.room_after.size(); ++i) {
      EXPECT_EQ(found.has_room_for(i), c.room_after[i]) << "adapter " << i;
    }
  }
}

}  // namespace
}  // namespace vantorlib
