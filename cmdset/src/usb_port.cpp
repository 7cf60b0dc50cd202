// Opening a USB port: the controller is found by its serial number when the
// caller gives one, else by position among the attached controllers (port N
// is the N+1-th in enumeration order).
#include <hidapi.h>

#include <cstring>
#include <cwchar>

#include "port_table.h"
#include "tkcmdset.h"
#include "transport.h"

namespace linkwerk {
namespace {

constexpr unsigned short kVendorId = 0x0483;
constexpr unsigned short kProductId = 0x5A3C;
constexpr size_t kProductMax = 125;
constexpr size_t kUsbStringMax = 126;  // the longest a string descriptor holds

constexpr ReportTable kUsbReports = {
    .small_request = {.report_id = 1, .capacity = 20},
    .large_request = {.report_id = 2, .capacity = 120},
    .small_response = {.report_id = 1, .capacity = 20},
    .large_response = {.report_id = 2, .capacity = 120},
    .feature = {.report_id = 3, .capacity = 2},
};

// hidapi hands strings out as wide characters; the caller's are bytes, each
// taken as one character.
template <size_t N>
void widen(const char* text, wchar_t (&wide)[N]) {
  size_t i = 0;
  for (; i + 1 < N && text[i] != '\0'; ++i) {
    wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
  }
  wide[i] = L'\0';
}

bool is_controller(const hid_device_info& device) {
  return device.vendor_id == kVendorId && device.product_id == kProductId;
}

bool reports_product(const char* path, const wchar_t* product) {
  hid_device* probe = hid_open_path(path);
  if (probe == nullptr) return false;
  wchar_t reported[kProductMax + 1] = {};
  bool same = hid_get_product_string(probe, reported, kProductMax + 1) == 0 &&
              std::wcscmp(reported, product) == 0;
  hid_close(probe);
  return same;
}

// A serial number names one controller: it wins wherever that controller is
// in the list, so a caller never gets a different unit than the one asked
// for just because another sits at the port's position.
const hid_device_info* find_by_serial(const hid_device_info* list, const wchar_t* serial) {
  for (const hid_device_info* device = list; device != nullptr; device = device->next) {
    if (is_controller(*device) && device->serial_number != nullptr &&
        std::wcscmp(device->serial_number, serial) == 0) {
      return device;
    }
  }
  return nullptr;
}

const hid_device_info* find_by_position(const hid_device_info* list, unsigned port,
                                        const wchar_t* product) {
  unsigned position = 0;
  for (const hid_device_info* device = list; device != nullptr; device = device->next) {
    if (!is_controller(*device)) continue;
    if (position == port) return reports_product(device->path, product) ? device : nullptr;
    ++position;
  }
  return nullptr;
}

const hid_device_info* choose_device(const hid_device_info* list, unsigned port,
                                     const wchar_t* product, const wchar_t* serial) {
  const hid_device_info* chosen = serial != nullptr ? find_by_serial(list, serial) : nullptr;
  return chosen != nullptr ? chosen : find_by_position(list, port, product);
}

}  // namespace
}  // namespace linkwerk

extern "C" TKCMDSET_API uint16_t tkcmdset_init_ex(uint8_t port, const char* product,
                                                  const char* serial) {
  using namespace linkwerk;
  Port* entry = port_entry(port);
  if (entry == nullptr) return TKUSB_INVALID_PORT_ERR;
  if (product == nullptr || product[0] == '\0' || std::strlen(product) > kProductMax) {
    return TKUSB_INVALID_DEVICE_NAME_ERR;
  }
  wchar_t wide_product[kProductMax + 1];
  widen(product, wide_product);
  wchar_t wide_serial[kUsbStringMax + 1];
  const bool by_serial = serial != nullptr && serial[0] != '\0';
  if (by_serial) widen(serial, wide_serial);

  kUsbTransport.close(*entry);
  hid_device_info* list = hid_enumerate(kVendorId, kProductId);
  const hid_device_info* chosen =
      choose_device(list, port, wide_product, by_serial ? wide_serial : nullptr);
  if (chosen == nullptr) {
    hid_free_enumeration(list);
    return TKCMDSET_DEVICE_NOT_FOUND_ERR;
  }
  entry->hid.device = hid_open_path(chosen->path);
  if (entry->hid.device != nullptr) {
    platform::name_usb_lock(chosen->path, chosen->serial_number,
                            &lock_of(*entry, platform::LockTransport::Usb));
  }
  hid_free_enumeration(list);
  if (entry->hid.device == nullptr) return TKCMDSET_DEVICE_OPEN_FAILED;
  entry->hid.open = 1;
  entry->reports = kUsbReports;
  entry->transport = Transport::Usb;
  return 0;
}
