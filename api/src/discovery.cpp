// The network search: a UDP question to the broadcast address of each
// private local network, and the senders of the controllers' answers.
#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <tkcmdset.h>

#include "discovery_adapters.h"
#include "discovery_list.h"
#include "platform/adapters.h"
#include "platform/clock.h"
#include "platform/udp.h"
#include "vantorlib.h"

namespace vantorlib {

namespace {

constexpr char kRequest[] = "*IDN?;";
constexpr char kIdentification[] = "Orvanel Vantor 58E";
constexpr uint16_t kDiscoveryPort = 1235;
constexpr size_t kReplyCapacity = 127;
constexpr size_t kMaxInterfaceAddresses = 64;

// An adapter is done when no datagram came for this long...
constexpr uint64_t kQuietMs = 1000;
// ...or, whatever keeps arriving there, after this long.
constexpr uint64_t kMaxPerAdapterMs = 10000;

bool is_identification(const char* reply, long length) {
  const size_t text_length = sizeof kIdentification - 1;
  return length >= static_cast<long>(text_length) &&
         std::memcmp(reply, kIdentification, text_length) == 0;
}

// One adapter's part of the search.
struct AdapterSearch {
  platform::UdpSocket socket;
  bool searching = false;
  uint64_t quiet_deadline = 0;  // a second after the last datagram
  uint64_t give_up_at = 0;
};

void ask(const Adapter& adapter, AdapterSearch* search) {
  if (!search->socket.open_bound(adapter.address)) return;
  if (!search->socket.send_to(adapter.broadcast, kDiscoveryPort, kRequest, sizeof kRequest - 1)) {
    return;
  }
  const uint64_t now = platform::monotonic_ms();
  search->searching = true;
  search->give_up_at = now + kMaxPerAdapterMs;
  search->quiet_deadline = std::min(now + kQuietMs, search->give_up_at);
}

// Ends the adapters that stayed quiet or can add nothing more; the earliest
// deadline of those still searching, or 0 when none is.
uint64_t next_deadline(AdapterSearch* searches, size_t count, const FoundList& found) {
  const uint64_t now = platform::monotonic_ms();
  uint64_t earliest = 0;
  for (size_t i = 0; i < count; ++i) {
    AdapterSearch& search = searches[i];
    if (search.quiet_deadline <= now || !found.has_room_for(i)) search.searching = false;
    if (!search.searching) continue;
    if (earliest == 0 || search.quiet_deadline < earliest) earliest = search.quiet_deadline;
  }
  return earliest;
}

void take_datagram(size_t adapter, AdapterSearch* search, FoundList* found) {
  char reply[kReplyCapacity];
  uint32_t sender = 0;
  const long length = search->socket.receive(reply, sizeof reply, &sender);
  if (length < 0) {
    search->searching = false;
    return;
  }
  search->quiet_deadline = std::min(platform::monotonic_ms() + kQuietMs, search->give_up_at);
  if (is_identification(reply, length)) found->add(adapter, htonl(sender));
}

// Every adapter is asked at once and listened to until it has been quiet
// for a second, so the search takes that second however many adapters
// there are.  A wait that fails cannot be trusted to end: the search ends.
void search_adapters(const Adapter* adapters, size_t count, FoundList* found) {
  AdapterSearch searches[kMaxAdapters];
  for (size_t i = 0; i < count; ++i) ask(adapters[i], &searches[i]);
  for (;;) {
    const uint64_t deadline = next_deadline(searches, count, *found);
    if (deadline == 0) return;
    platform::UdpSocket* waiting[kMaxAdapters] = {};
    for (size_t i = 0; i < count; ++i) {
      if (searches[i].searching) waiting[i] = &searches[i].socket;
    }
    const uint64_t now = platform::monotonic_ms();
    platform::WaitResult each[kMaxAdapters];
    const platform::WaitResult result = platform::wait_readable(
        waiting, count, static_cast<uint32_t>(deadline > now ? deadline - now : 0), each);
    if (result == platform::WaitResult::Error) return;
    if (result != platform::WaitResult::Ready) continue;
    for (size_t i = 0; i < count; ++i) {
      if (waiting[i] == nullptr || each[i] == platform::WaitResult::Timeout) continue;
      if (each[i] == platform::WaitResult::Error) {
        searches[i].searching = false;
      } else {
        take_datagram(i, &searches[i], found);
      }
    }
  }
}

}  // namespace

}  // namespace vantorlib

extern "C" VANTORLIB_API uint16_t api_get_vantor_addrs(uint32_t* addresses, uint16_t max,
                                                       uint16_t* count) {
  using namespace vantorlib;
  if (count != nullptr) *count = 0;
  if (addresses == nullptr || count == nullptr) return TKCMDSET_INVALID_PARAM_ERR;

  platform::InterfaceAddress interfaces[kMaxInterfaceAddresses];
  const size_t listed = platform::list_ipv4_addresses(interfaces, kMaxInterfaceAddresses);
  Adapter adapters[kMaxAdapters];
  const size_t adapter_count = select_adapters(
      interfaces, listed, std::getenv(kDiscoveryInterfacesVariable), adapters, kMaxAdapters);

  FoundList found(addresses, max);
  if (max > 0) search_adapters(adapters, adapter_count, &found);
  *count = found.count();
  return 0;
}
