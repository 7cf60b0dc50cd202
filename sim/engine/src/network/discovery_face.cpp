#include "network/discovery_face.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "socket_util.h"

namespace vantorsim {

namespace {

// Exactly these 6 bytes: a question with a terminator or anything else
// after it is not the one a controller answers.
constexpr char kQuestion[] = "*IDN?;";
constexpr size_t kQuestionLength = sizeof kQuestion - 1;

// The interface that carries the address; broadcasts to its network arrive
// there and nowhere else.
unsigned interface_of(in_addr address) {
  if (address.s_addr == htonl(INADDR_ANY)) return 0;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) throw_errno("getifaddrs");
  unsigned index = 0;
  for (ifaddrs* entry = list; entry != nullptr && index == 0; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (ipv4->sin_addr.s_addr == address.s_addr) index = ::if_nametoindex(entry->ifa_name);
  }
  ::freeifaddrs(list);
  if (index == 0) throw std::invalid_argument("no interface carries the discovery address");
  return index;
}

}  // namespace

DiscoveryFace::DiscoveryFace(const std::string& address, uint16_t port, ReplyText reply)
    : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), reply_(std::move(reply)) {
  if (!wake_) throw_errno("eventfd");
  in_addr parsed = parse_ipv4(address);
  address_ = parsed.s_addr;
  interface_ = interface_of(parsed);
  // Broadcasts are addressed to the network, not to us: only a socket bound
  // to any address receives them.  The interface check below keeps the
  // responder to its own network.
  socket_ = bound_socket(SOCK_DGRAM, "0.0.0.0", port);
  int one = 1;
  if (::setsockopt(socket_.get(), IPPROTO_IP, IP_PKTINFO, &one, sizeof one) != 0) {
    throw_errno("IP_PKTINFO");
  }
  port_ = local_port(socket_.get());
  thread_ = std::thread(&DiscoveryFace::run, this);
}

DiscoveryFace::~DiscoveryFace() {
  uint64_t one = 1;
  ssize_t written = ::write(wake_.get(), &one, sizeof one);
  (void)written;
  thread_.join();
}

void DiscoveryFace::run() {
  for (;;) {
    pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {socket_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) return;
    if (fds[1].revents & POLLIN) answer_one();
  }
}

void DiscoveryFace::answer_one() {
  char question[512];
  sockaddr_in sender{};
  alignas(cmsghdr) char control[256];
  iovec io{question, sizeof question};
  msghdr message{};
  message.msg_name = &sender;
  message.msg_namelen = sizeof sender;
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n = ::recvmsg(socket_.get(), &message, MSG_DONTWAIT);
  if (n != static_cast<ssize_t>(kQuestionLength)) return;
  if (std::memcmp(question, kQuestion, kQuestionLength) != 0) return;

  unsigned arrived_on = 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info;
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      arrived_on = static_cast<unsigned>(info.ipi_ifindex);
    }
  }
  if (interface_ != 0 && arrived_on != interface_) return;

  std::string text = reply_ ? reply_() : std::string();
  if (text.empty()) return;
  // The answer leaves from the simulator's own address, like a controller's.
  alignas(cmsghdr) char reply_control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  iovec reply_io{text.data(), text.size()};
  msghdr reply{};
  reply.msg_name = &sender;
  reply.msg_namelen = sizeof sender;
  reply.msg_iov = &reply_io;
  reply.msg_iovlen = 1;
  if (interface_ != 0) {
    reply.msg_control = reply_control;
    reply.msg_controllen = sizeof reply_control;
    cmsghdr* c = CMSG_FIRSTHDR(&reply);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = address_;
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
  }
  ::sendmsg(socket_.get(), &reply, MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace vantorsim
