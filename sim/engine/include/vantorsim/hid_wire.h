// The messages between simhid (the hidapi stand-in inside a client process)
// and a simulated USB device, a SOCK_SEQPACKET socket file served by the
// simulator.  One connection per open handle, one packet per message: a
// type byte, then the body.  Header only, so that simhid needs nothing of
// the engine.  Both ends run on the same host, so numbers travel in host
// order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorsim::hidwire {

constexpr const char* kDirectoryVariable = "VANTORSIM_HID_DIR";

// Client to device.
constexpr uint8_t kIdentityQuery = 'I';  // no body
constexpr uint8_t kOutputReport = 'O';   // the report, report ID first
constexpr uint8_t kFeatureReport = 'F';  // the report, report ID first

// Device to client.  Acknowledgements come at once; input reports and read
// failures come when the controller answers, possibly much later.
constexpr uint8_t kIdentity = 'i';     // an Identity
constexpr uint8_t kWriteAck = 'a';     // int32: bytes taken
constexpr uint8_t kWriteFailed = 'w';  // failure text (ASCII), the rest of the packet
constexpr uint8_t kFeatureAck = 'f';   // int32: bytes taken
constexpr uint8_t kInputReport = 'r';  // the report, report ID first
constexpr uint8_t kReadFailed = 'e';   // failure text of the reader's next read

constexpr size_t kTextSize = 128;
constexpr size_t kMaxMessage = 1 + 640;

// NUL-terminated texts.
struct Identity {
  uint16_t vendor_id;
  uint16_t product_id;
  char manufacturer[kTextSize];
  char product[kTextSize];
  char serial[kTextSize];
  char hardware[kTextSize];
  uint8_t indexed_strings;  // 0: hid_get_indexed_string fails
};

static_assert(1 + sizeof(Identity) <= kMaxMessage, "an identity fits one message");

}  // namespace vantorsim::hidwire
