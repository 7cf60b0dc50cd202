// The network search: a UDP question to the broadcast address of each
// private local network, and the senders of the controllers' answers.
#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <tkcmdset.h>

#include "discovery_adapters.h"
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

// An interface is done when no answer came for this long...
constexpr uint64_t kQuietMs = 1000;
// ...or, whatever keeps arriving there, after this long.
constexpr uint64_t kMaxPerAdapterMs = 10000;

bool is_identification(const char* reply, long length) {
  const size_t text_length = sizeof kIdentification - 1;
  return length >= static_cast<long>(text_length) &&
         std::memcmp(reply, kIdentification, text_length) == 0;
}

// Waits for a datagram until deadline; signals do not end the wait early.
platform::WaitResult wait_until(platform::UdpSocket* socket, uint64_t deadline) {
  for (;;) {
    const uint64_t now = platform::monotonic_ms();
    if (now >= deadline) return platform::WaitResult::Timeout;
    const platform::WaitResult result =
        socket->wait_readable(static_cast<uint32_t>(deadline - now));
    if (result != platform::WaitResult::Interrupted) return result;
  }
}

struct FoundList {
  uint32_t* addresses;
  uint16_t max;
  uint16_t count;
  bool full() const { return count >= max; }
};

// A controller seen through two adapters is listed once for each, but one
// that answers twice on the same adapter only once.
bool seen_since(const FoundList& found, uint16_t first, uint32_t address) {
  return std::find(found.addresses + first, found.addresses + found.count, address) !=
         found.addresses + found.count;
}

void search_adapter(const Adapter& adapter, FoundList* found) {
  const uint16_t first = found->count;
  platform::UdpSocket socket;
  if (!socket.open_bound(adapter.address)) return;
  if (!socket.send_to(adapter.broadcast, kDiscoveryPort, kRequest, sizeof kRequest - 1)) return;
  const uint64_t adapter_deadline = platform::monotonic_ms() + kMaxPerAdapterMs;
  while (!found->full()) {
    const uint64_t quiet_deadline =
        std::min(platform::monotonic_ms() + kQuietMs, adapter_deadline);
    if (wait_until(&socket, quiet_deadline) != platform::WaitResult::Ready) return;
    char reply[kReplyCapacity];
    uint32_t sender = 0;
    const long length = socket.receive(reply, sizeof reply, &sender);
    if (length < 0) return;
    if (is_identification(reply, length) && !seen_since(*found, first, htonl(sender))) {
      found->addresses[found->count++] = htonl(sender);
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

  FoundList found{addresses, max, 0};
  for (size_t i = 0; i < adapter_count && !found.full(); ++i) search_adapter(adapters[i], &found);
  *count = found.count;
  return 0;
}
