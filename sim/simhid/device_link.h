// One open handle's connection to a simulated USB device.  The handle holds
// everything it needs, so reads and writes allocate nothing.
#pragma once

#include <hidapi.h>

#include <cstddef>
#include <cstdint>

#include "vantorsim/hid_wire.h"

namespace simhid {

constexpr size_t kErrorSize = 256;
// Input reports that came while a write waited for its acknowledgement, or
// after their reader gave up.  An open hidraw file keeps 64.
constexpr size_t kQueueSize = 64;

struct Message {
  uint8_t bytes[vantorsim::hidwire::kMaxMessage];
  size_t length = 0;
};

}  // namespace simhid

struct hid_device_ {
  int fd = -1;
  bool nonblocking = false;
  vantorsim::hidwire::Identity identity{};
  wchar_t error[simhid::kErrorSize] = L"Success";
  simhid::Message queue[simhid::kQueueSize];
  size_t queue_head = 0;
  size_t queue_count = 0;
};

namespace simhid {

// The text hid_error gives: the device's, or the thread's last failure
// outside a device when dev is null.
void set_error(hid_device* dev, const char* text, size_t length);
void set_error(hid_device* dev, const char* text);
const wchar_t* error_text(hid_device* dev);

// A connected socket to the device file, or -1 with errno set.
int connect_device(const char* path);
bool query_identity(int fd, vantorsim::hidwire::Identity* identity);

// Sends one message and waits for its acknowledgement: the acknowledged
// count, or -1 with the failure recorded.
int send_and_confirm(hid_device* dev, uint8_t type, const unsigned char* data, size_t length,
                     uint8_t ack);
// One input report: its length, 0 when none came within milliseconds (-1:
// wait for ever), -1 on a failure.
int read_report(hid_device* dev, unsigned char* data, size_t length, int milliseconds);

}  // namespace simhid
