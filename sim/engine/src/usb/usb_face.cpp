/*
 * Plays a USB HID device over a Unix packet socket, where a message is a type byte and its body.
 * on_receive picks the handler by that byte. Identity and acknowledgements go through queue_now(),
 * so no pending answer delays them, while the controller's replies take queue() with their own
 * delay. Both copy the bytes, so handlers build messages in a local buffer and may reuse it.
 */
#include "usb/usb_face.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "socket_util.h"
#include "vantorsim/hid_wire.h"

namespace vantorsim {

namespace {

sockaddr_un socket_address(const std::string& path) {
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  // The terminator must fit too: with the 108-byte sun_path of Linux, 107 characters is the
  // longest path accepted.
  if (path.size() >= sizeof where.sun_path) {
    throw std::invalid_argument("socket path too long: " + path);
  }
  std::memcpy(where.sun_path, path.c_str(), path.size() + 1);
  return where;
}

// A socket file left behind by a simulator that died refuses connections;
// one that a live device serves does not and is left alone.  Anything but a
// socket is someone else's file: bind then fails on it instead.
void remove_stale_socket(const sockaddr_un& where) {
  struct stat info;
  // lstat does not follow a symbolic link, so a link that leads to a socket is left in place.
  if (::lstat(where.sun_path, &info) != 0 || !S_ISSOCK(info.st_mode)) return;
  UniqueFd probe(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!probe) return;
  // Any other error, such as missing permission, does not show that the owner is gone, so the file
  // stays.
  if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 &&
      errno == ECONNREFUSED) {
    ::unlink(where.sun_path);
  }
}

UniqueFd listening_socket(const std::string& path) {
  sockaddr_un where = socket_address(path);
  // Must come before bind, which fails on a path that exists even when nobody listens there.
  remove_stale_socket(where);
  UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) throw_errno("socket");
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
    throw_errno("bind " + path);
  }
  if (::listen(fd.get(), 16) != 0) throw_errno("listen " + path);
  return fd;
}

void copy_text(char* out, const std::string& text) {
  // Longer text is cut, keeping one byte of the field for the terminator.
  size_t length = std::min(text.size(), hidwire::kTextSize - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// A message of a type byte and a text, the text's length given by the packet.
size_t text_message(uint8_t* message, uint8_t type, const std::string& text) {
  message[0] = type;
  // The type takes one byte of the packet, so text beyond kMaxMessage - 1 bytes is cut off.
  size_t length = std::min(text.size(), hidwire::kMaxMessage - 1);
  std::memcpy(message + 1, text.data(), length);
  return 1 + length;
}

// Writes five bytes: the type, then the count as a 32-bit integer in host byte order, which works
// because both ends of a Unix socket are on one machine.
size_t count_message(uint8_t* message, uint8_t type, size_t count) {
  message[0] = type;
  int32_t value = static_cast<int32_t>(count);
  std::memcpy(message + 1, &value, sizeof value);
  return 1 + sizeof value;
}

}  // namespace

UsbFace::UsbFace(Controller& controller, const std::string& path)
    : ServerLoop(listening_socket(path), true), controller_(controller), path_(path) {
  start();
}

UsbFace::~UsbFace() {
  // The loop thread ends before the socket file goes, so no client is served from a path that has
  // been removed.
  stop();
  ::unlink(path_.c_str());
}

void UsbFace::on_receive(Connection& connection, const uint8_t* data, size_t length) {
  // An empty packet has no type byte to read.
  if (length == 0) return;
  switch (data[0]) {
    case hidwire::kIdentityQuery: send_identity(connection); break;
    case hidwire::kOutputReport: output_report(connection, data + 1, length - 1); break;
    case hidwire::kFeatureReport: feature_report(connection, data + 1, length - 1); break;
    default: break;  // a message this device does not know is ignored, like a stray report
  }
}

void UsbFace::send_identity(Connection& connection) {
  UsbIdentity identity = controller_.usb_identity();
  // Zeroed first, so the bytes behind each text's terminator are zeros when the struct is sent as
  // raw memory.
  hidwire::Identity wire{};
  wire.vendor_id = identity.vendor_id;
  wire.product_id = identity.product_id;
  copy_text(wire.manufacturer, identity.manufacturer);
  copy_text(wire.product, identity.product);
  copy_text(wire.serial, identity.serial);
  copy_text(wire.hardware, identity.hardware);
  wire.indexed_strings = identity.indexed_strings ? 1 : 0;
  uint8_t message[hidwire::kMaxMessage];
  message[0] = hidwire::kIdentity;
  std::memcpy(message + 1, &wire, sizeof wire);
  queue_now(connection, message, 1 + sizeof wire);
}

void UsbFace::output_report(Connection& connection, const uint8_t* report, size_t length) {
  controller_.exchange(Transport::Usb, report, length, &reply_);
  uint8_t message[hidwire::kMaxMessage];
  if (reply_.action == ReplyAction::WriteFails) {
    // The buffer is filled while the arguments are evaluated, before queue_now() copies from it.
    queue_now(connection, message, text_message(message, hidwire::kWriteFailed, reply_.error_text));
    return;
  }
  // Acknowledges the report's own length, without the type byte, before the controller's answer is
  // queued.
  queue_now(connection, message, count_message(message, hidwire::kWriteAck, length));

  switch (reply_.action) {
    case ReplyAction::Send:
      message[0] = hidwire::kInputReport;
      std::memcpy(message + 1, reply_.frame, reply_.length);
      queue(connection, message, 1 + reply_.length, reply_.delay_ms);
      break;
    case ReplyAction::ReadFails:
      queue(connection, message, text_message(message, hidwire::kReadFailed, reply_.error_text),
            reply_.delay_ms);
      break;
    case ReplyAction::Close:
      // The device goes away: the handle's reads fail from then on.
      queue(connection, nullptr, 0, reply_.delay_ms, true);
      // Input stops now, while answers queued earlier still go out before the close.
      connection.closing = true;
      break;
    default: break;
  }
}

void UsbFace::feature_report(Connection& connection, const uint8_t* report, size_t length) {
  controller_.log_feature_report(report, length);
  uint8_t message[1 + sizeof(int32_t)];
  queue_now(connection, message, count_message(message, hidwire::kFeatureAck, length));
}

}  // namespace vantorsim
