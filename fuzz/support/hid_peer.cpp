/*
 * Plays a USB device over a Unix socket, one message per packet, with the type in the first byte.
 * The constructor binds the socket and starts a detached thread, which polls the listener and the
 * open connections and answers each message by its type. An output report is acknowledged, then
 * passed to the current responder, whose reply goes back on the same connection. The responder is
 * shared between that thread and the caller of set_responder, and the mutex guards it.
 */
#include "hid_peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace fuzz {
namespace wire = vantorsim::hidwire;

namespace {

void send_message(int connection, uint8_t type, const void* body, size_t length) {
  uint8_t message[wire::kMaxMessage];
  // The type byte takes one place, so a longer body is cut to kMaxMessage - 1 bytes.
  if (length > sizeof message - 1) length = sizeof message - 1;
  message[0] = type;
  if (length > 0) std::memcpy(message + 1, body, length);
  ::send(connection, message, 1 + length, MSG_NOSIGNAL);
}

void acknowledge(int connection, uint8_t type, size_t length) {
  auto count = static_cast<int32_t>(length);
  send_message(connection, type, &count, sizeof count);
}

}  // namespace

vantorsim::hidwire::Identity hid_identity(uint16_t vendor_id, uint16_t product_id,
                                          const char* product) {
  wire::Identity identity{};
  identity.vendor_id = vendor_id;
  identity.product_id = product_id;
  std::snprintf(identity.manufacturer, sizeof identity.manufacturer, "Orvanel");
  std::snprintf(identity.product, sizeof identity.product, "%s", product);
  std::snprintf(identity.serial, sizeof identity.serial, "E5800123");
  std::snprintf(identity.hardware, sizeof identity.hardware, "58E-PCB-REV-D");
  identity.indexed_strings = 1;
  return identity;
}

HidPeer::HidPeer(const std::string& path, const wire::Identity& identity,
                 WaitsForMore waits_for_more)
    : identity_(identity), waits_for_more_(waits_for_more) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  listener_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 4) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
  // The thread uses this object without end, so a HidPeer must never be destroyed.
  std::thread([this] { serve(); }).detach();
}

void HidPeer::set_responder(Responder* responder) {
  std::lock_guard<std::mutex> lock(mutex_);
  responder_ = responder;
}

// Several handles may be open at once: an enumeration asks every device
// for its identity while a port keeps its own connection.
void HidPeer::serve() {
  std::vector<pollfd> waiting{{listener_, POLLIN, 0}};
  for (;;) {
    if (::poll(waiting.data(), waiting.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Walks backwards so that an erase moves only entries already handled; index 0, the listener,
    // is left out.
    for (size_t i = waiting.size(); i-- > 1;) {
      if (waiting[i].revents != 0 && !serve_message(waiting[i].fd)) {
        ::close(waiting[i].fd);
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    // Accepting comes last, so the new entry is first looked at after the next poll has filled its
    // revents.
    if ((waiting[0].revents & POLLIN) != 0) {
      int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) waiting.push_back({connection, POLLIN, 0});
    }
  }
}

bool HidPeer::serve_message(int connection) {
  uint8_t message[wire::kMaxMessage + 1];
  ssize_t n = ::recv(connection, message, sizeof message, MSG_DONTWAIT);
  // A signal or an empty queue keeps the connection; another error, or a length of 0, makes serve
  // close it.
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  const auto length = static_cast<size_t>(n);
  switch (message[0]) {
    case wire::kIdentityQuery:
      send_message(connection, wire::kIdentity, &identity_, sizeof identity_);
      break;
    case wire::kOutputReport: answer_output_report(connection, message + 1, length - 1); break;
    case wire::kFeatureReport: acknowledge(connection, wire::kFeatureAck, length - 1); break;
    default: break;
  }
  return true;
}

void HidPeer::answer_output_report(int connection, const uint8_t* report, size_t length) {
  // The acknowledgement goes out before the reply and counts the report without its type byte.
  acknowledge(connection, wire::kWriteAck, length);
  Bytes reply;
  bool answered = false;
  {
    // Held during reply, so once set_responder(nullptr) returns the old responder is no longer in
    // use and may be destroyed.
    std::lock_guard<std::mutex> lock(mutex_);
    answered = responder_ != nullptr && responder_->reply(report, length, &reply);
  }
  if (answered) send_message(connection, wire::kInputReport, reply.data(), reply.size());
  // With no reply the callback is skipped. Otherwise the input report is sent first, so the reader
  // gets it before the failure.
  if (!answered || waits_for_more_(Bytes(report, report + length), reply)) {
    static const char kGone[] = "Device disconnected";
    send_message(connection, wire::kReadFailed, kGone, sizeof kGone - 1);
  }
}

}  // namespace fuzz
