/*
 * Carries transactions over HID reports through the function table. Sending puts the report ID in
 * front of the frame, and receiving checks and strips it, so the transaction sees bare frames.
 */
#include "usb_transport.h"

#include <hidapi.h>

#include <cstring>

#include "frame.h"
#include "kdx8.h"
#include "transport.h"

namespace kadrelwire {
namespace {

// Bounds the discarding: a device that keeps sending cannot hold the caller.
constexpr int kMaxStaleReports = 64;

// A zero wait only polls, so an empty queue ends the loop at once. Reaching the report limit or
// the deadline also counts as success; the transaction skips leftover answers by their sequence.
uint16_t discard_queued_reports(Port& port, const Deadline& deadline) {
  uint8_t report[kReportSize];
  for (int i = 0; i < kMaxStaleReports && !deadline.expired(); ++i) {
    int got = hid_read_timeout(port.device, report, sizeof report, 0);
    if (got == 0) return KDX8_OK;
    if (got < 0) return KDX8_RECEIVE_ERR;
  }
  return KDX8_OK;
}

uint16_t send(Port& port, const uint8_t* frame, size_t length, const Deadline&) {
  // The bytes after the ID start as zero, so a short request goes out padded to the full report.
  uint8_t report[kReportSize] = {kReportId};
  std::memcpy(report + 1, frame, length);
  return hid_write(port.device, report, sizeof report) == static_cast<int>(sizeof report)
             ? KDX8_OK
             : KDX8_SEND_ERR;
}

uint16_t receive(Port& port, uint8_t* frame, const Deadline& deadline) {
  uint8_t report[kReportSize];
  int wait = deadline.remaining_ms();
  if (wait == 0) return KDX8_TIMEOUT_ERR;
  int got = hid_read_timeout(port.device, report, sizeof report, wait);
  if (got == 0) return KDX8_TIMEOUT_ERR;
  if (got < 0) return KDX8_RECEIVE_ERR;
  // The frame needs 1 + 120 = 121 bytes, so a 60-byte report is refused before the copy.
  if (got < static_cast<int>(1 + kResponseFrame) || report[0] != kReportId)
    return KDX8_BAD_RESPONSE_ERR;
  std::memcpy(frame, report + 1, kResponseFrame);
  return KDX8_OK;
}

void close_device(Port& port) {
  if (port.device != nullptr) hid_close(port.device);
  port.device = nullptr;
}

}  // namespace

static_assert(1 + kMaxRequestFrame <= kReportSize, "a request fits one report");
static_assert(1 + kResponseFrame == kReportSize, "a response fills one report");

const TransportOps kUsbTransport = {
    .discard = discard_queued_reports,
    .send = send,
    .receive = receive,
    .close = close_device,
};

}  // namespace kadrelwire
