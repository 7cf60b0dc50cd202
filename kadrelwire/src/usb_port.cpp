// Opening a USB port: the controller is found by its serial number when the
// caller gives one, else by position among the attached controllers of the
// product asked for.
#include <hidapi.h>

#include <cstring>
#include <cwchar>

#include "kdx8.h"
#include "ports.h"

namespace kadrelwire {
namespace {

constexpr size_t kMaxProductLength = 125;
constexpr size_t kWideTextSize = kMaxProductLength + 1;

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

bool product_usable(const char* product) {
  if (product == nullptr) return false;
  size_t length = strnlen(product, kMaxProductLength + 1);
  return length >= 1 && length <= kMaxProductLength;
}

// The caller holds the port's lock and has closed its earlier connection.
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

}  // namespace
}  // namespace kadrelwire

using namespace kadrelwire;

extern "C" KDX8_API uint16_t kdx8_init_ex(uint8_t port, const char* product, const char* serial) {
  if (port_entry(port) == nullptr) return KDX8_INVALID_PORT_ERR;
  if (!product_usable(product)) return KDX8_INVALID_ARGUMENT_ERR;
  PortLockGuard lock(port);
  if (lock.status() != KDX8_OK) return lock.status();
  close_connection(lock.port());
  return usb_open(lock.port(), port, product, serial);
}
