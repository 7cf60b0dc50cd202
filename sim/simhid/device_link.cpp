/*
 * Carries a handle's traffic over its SOCK_SEQPACKET socket, where a message is one type byte and
 * then a body. Acknowledgements and input reports arrive on the same socket, so send_and_confirm
 * may meet reports while it waits; it puts them in the handle's ring, and read_report empties that
 * ring before it looks at the socket, which keeps the reports in order. Both wait through receive,
 * against a Deadline. Failures are kept as text in the handle, or in the calling thread's buffer
 * when there is no handle.
 */
#include "device_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace simhid {

namespace wire = vantorsim::hidwire;
using Clock = std::chrono::steady_clock;

namespace {

// The simulator acknowledges at once; only a stopped one takes this long.
constexpr int kAcknowledgeMs = 5000;

thread_local wchar_t thread_error[kErrorSize] = L"Success";

// Fixes the end time once, so a wait that starts again after a signal or an unrelated message gets
// only the time that is left, not the full span.
class Deadline {
 public:
  // milliseconds < 0: never.
  explicit Deadline(int milliseconds)
      : forever_(milliseconds < 0), end_(Clock::now() + std::chrono::milliseconds(milliseconds)) {}
  int left() const {
    if (forever_) return -1;
    // Rounded up: with 0.4 ms left, rounding down would hand poll a 0 and make the caller spin
    // until the end time.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
  }
  bool passed() const { return !forever_ && Clock::now() >= end_; }

 private:
  bool forever_;
  Clock::time_point end_;
};

// One message: 1 when it came, 0 at the deadline, -1 when the device is gone.
int receive(int fd, Message* message, const Deadline& deadline) {
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    // Even with 0 ms left poll looks once, so a message that is already waiting is still received.
    int polled = ::poll(&ready, 1, deadline.left());
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return -1;
    if (polled == 0) {
      // poll rounds to whole milliseconds; look again until the time is up.
      if (deadline.passed()) return 0;
      continue;
    }
    // MSG_DONTWAIT keeps recv from blocking past the deadline if poll's readiness turns out to be
    // false; EAGAIN then leads back to poll.
    ssize_t got = ::recv(fd, message->bytes, sizeof message->bytes, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A result of 0 is the other end closing the connection.
    if (got <= 0) return -1;
    message->length = static_cast<size_t>(got);
    return 1;
  }
}

bool is_input(const Message& message) {
  return message.bytes[0] == wire::kInputReport || message.bytes[0] == wire::kReadFailed;
}

void keep(hid_device* dev, const Message& message) {
  if (dev->queue_count == kQueueSize) {
    // Full: the oldest report is lost, as in the kernel's ring.
    dev->queue_head = (dev->queue_head + 1) % kQueueSize;
    --dev->queue_count;
  }
  // The first free slot lies queue_count places after the head, wrapping round: head 60 with 10
  // reports held gives 70 % 64 = slot 6.
  dev->queue[(dev->queue_head + dev->queue_count) % kQueueSize] = message;
  ++dev->queue_count;
}

int32_t count_in(const Message& message) {
  int32_t count = 0;
  // The length includes the type byte, so a count needs 5 bytes; a shorter acknowledgement counts
  // as 0. memcpy is used because bytes + 1 need not be aligned for an int32_t.
  if (message.length >= 1 + sizeof count) std::memcpy(&count, message.bytes + 1, sizeof count);
  return count;
}

int deliver(hid_device* dev, const Message& message, unsigned char* data, size_t length) {
  const char* body = reinterpret_cast<const char*>(message.bytes + 1);
  // Failures are queued among the reports, so one surfaces at the read that reaches its place in
  // the order.
  if (message.bytes[0] == wire::kReadFailed) {
    set_error(dev, body, message.length - 1);
    return -1;
  }
  // A report longer than the caller's buffer is cut to fit, and the rest of it is dropped.
  size_t report = std::min(length, message.length - 1);
  std::memcpy(data, message.bytes + 1, report);
  return static_cast<int>(report);
}

}  // namespace

void set_error(hid_device* dev, const char* text, size_t length) {
  wchar_t* buffer = dev != nullptr ? dev->error : thread_error;
  size_t count = std::min(length, kErrorSize - 1);
  // The texts are ASCII: one byte, one wide character.
  for (size_t i = 0; i < count; ++i) buffer[i] = static_cast<unsigned char>(text[i]);
  buffer[count] = L'\0';
}

void set_error(hid_device* dev, const char* text) { set_error(dev, text, std::strlen(text)); }

const wchar_t* error_text(hid_device* dev) { return dev != nullptr ? dev->error : thread_error; }

int connect_device(const char* path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  size_t length = std::strlen(path);
  // An equal length is refused too, since the terminating zero needs a byte of its own.
  if (length >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path, length + 1);
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // close may change errno, and callers read the reason for the failed connect from it.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

bool query_identity(int fd, wire::Identity* identity) {
  uint8_t query = wire::kIdentityQuery;
  if (::send(fd, &query, 1, MSG_NOSIGNAL) != 1) return false;
  Deadline deadline(kAcknowledgeMs);
  Message message;
  while (receive(fd, &message, deadline) > 0) {
    // Other messages are dropped, as there may be no handle to queue them in. The size must match
    // exactly because the body is copied over the struct as it stands.
    if (message.bytes[0] == wire::kIdentity && message.length == 1 + sizeof *identity) {
      std::memcpy(identity, message.bytes + 1, sizeof *identity);
      // The string calls measure these texts; whatever the device sent,
      // they end inside their fields.
      for (char* text :
           {identity->manufacturer, identity->product, identity->serial, identity->hardware}) {
        text[wire::kTextSize - 1] = '\0';
      }
      return true;
    }
  }
  return false;
}

int send_and_confirm(hid_device* dev, uint8_t type, const unsigned char* data, size_t length,
                     uint8_t ack) {
  Message message;
  if (length + 1 > sizeof message.bytes) {
    set_error(dev, "Report too long");
    return -1;
  }
  message.bytes[0] = type;
  std::memcpy(message.bytes + 1, data, length);
  if (::send(dev->fd, message.bytes, length + 1, MSG_NOSIGNAL) < 0) {
    set_error(dev, std::strerror(errno));
    return -1;
  }
  Deadline deadline(kAcknowledgeMs);
  for (;;) {
    int got = receive(dev->fd, &message, deadline);
    if (got == 0) {
      set_error(dev, "Timeout");
      return -1;
    }
    if (got < 0) {
      set_error(dev, "Device disconnected");
      return -1;
    }
    if (message.bytes[0] == ack) return count_in(message);
    if (message.bytes[0] == wire::kWriteFailed) {
      set_error(dev, reinterpret_cast<const char*>(message.bytes + 1), message.length - 1);
      return -1;
    }
    // The wait continues against the same deadline, so a stream of reports cannot prolong it.
    if (is_input(message)) keep(dev, message);
  }
}

int read_report(hid_device* dev, unsigned char* data, size_t length, int milliseconds) {
  if (dev->queue_count > 0) {
    // The reference stays good after the head moves on: only keep writes to slots, and it does not
    // run before deliver has copied the report.
    const Message& oldest = dev->queue[dev->queue_head];
    dev->queue_head = (dev->queue_head + 1) % kQueueSize;
    --dev->queue_count;
    return deliver(dev, oldest, data, length);
  }
  Deadline deadline(milliseconds);
  Message message;
  for (;;) {
    int got = receive(dev->fd, &message, deadline);
    if (got == 0) return 0;
    if (got < 0) {
      set_error(dev, "Device disconnected");
      return -1;
    }
    // Anything else, such as an acknowledgement that came after its write had timed out, is
    // dropped and the wait goes on.
    if (is_input(message)) return deliver(dev, message, data, length);
  }
}

}  // namespace simhid
