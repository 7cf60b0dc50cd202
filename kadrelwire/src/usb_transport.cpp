#include "usb_transport.h"

#include <hidapi.h>

#include <cstring>
#include <cwchar>

#include "frame.h"
#include "kdx8.h"
#include "transport.h"

namespace kadrelwire {
namespace {

constexpr size_t kMaxProductLength = 125;
constexpr size_t kWideTextSize = kMaxProductLength + 1;
// Bounds the discarding: a device that keeps sending cannot hold the caller.
constexpr int kMaxStaleReports = 64;

// The strings are ASCII; widening byte by byte needs no locale.
void widen(const char* text, wchar_t* wide) {
  size_t i = 0;
  for (; text[i] != '\0' && i + 1 < kWideTextSize; ++i)
    wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
  wide[i] = L'\0';
}

bool reports_product(const char* path, const wchar_t* product) {
  hid_device* probe = hid_open_path(path);
  if (probe == nullptr) return false;
  wchar_t reported[kWideTextSize] = {};
  bool same = hid_get_product_string(probe, reported, kWideTextSize) == 0 &&
              std::wcsncmp(reported, product, kWideTextSize) == 0;
  hid_close(probe);
  return same;
}

// Port N is the (N+1)-th controller in enumeration order, provided it is the
// product asked for; a controller with the asked serial number that comes
// earlier wins.
const hid_device_info* choose(const hid_device_info* list, unsigned port_number,
                              const wchar_t* product, const wchar_t* serial) {
  unsigned position = 0;
  for (const hid_device_info* info = list; info != nullptr; info = info->next) {
    if (info->vendor_id != KDX8_USB_VENDOR_ID || info->product_id != KDX8_USB_PRODUCT_ID) continue;
    if (serial != nullptr && info->serial_number != nullptr &&
        std::wcscmp(serial, info->serial_number) == 0)
      return info;
    if (position == port_number && reports_product(info->path, product)) return info;
    ++position;
  }
  return nullptr;
}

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
  if (got < static_cast<int>(1 + kResponseFrame) || report[0] != kReportId)
    return KDX8_BAD_RESPONSE_ERR;
  std::memcpy(frame, report + 1, kResponseFrame);
  return KDX8_OK;
}

}  // namespace

static_assert(1 + kMaxRequestFrame <= kReportSize, "a request fits one report");
static_assert(1 + kResponseFrame == kReportSize, "a response fills one report");

const TransportOps kUsbTransport = {
    .discard = discard_queued_reports,
    .send = send,
    .receive = receive,
};

uint16_t usb_open(Port& port, uint8_t port_number, const char* product, const char* serial) {
  wchar_t wide_product[kWideTextSize];
  wchar_t wide_serial[kWideTextSize];
  widen(product, wide_product);
  bool by_serial = serial != nullptr && serial[0] != '\0';
  if (by_serial) widen(serial, wide_serial);

  hid_device_info* list = hid_enumerate(KDX8_USB_VENDOR_ID, KDX8_USB_PRODUCT_ID);
  const hid_device_info* chosen =
      choose(list, port_number, wide_product, by_serial ? wide_serial : nullptr);
  uint16_t status = KDX8_DEVICE_NOT_FOUND_ERR;
  if (chosen != nullptr) {
    port.device = hid_open_path(chosen->path);
    status = port.device != nullptr ? KDX8_OK : KDX8_DEVICE_OPEN_ERR;
  }
  hid_free_enumeration(list);
  if (status == KDX8_OK) port.transport = Transport::Usb;
  return status;
}

void usb_close(Port& port) {
  if (port.device != nullptr) hid_close(port.device);
  port.device = nullptr;
}

}  // namespace kadrelwire
