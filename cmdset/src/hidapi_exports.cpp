// The library exports hidapi's interface under hidapi's own names, for
// programs that were built to find it here.  The work is done by the one
// hidapi of the process, the shared library linked below this one: every
// function here hands its call to the next definition of its name after this
// library in the lookup order.  A stand-in loaded before us (the simulated
// devices) is found first by every caller, this library's own calls included.
#include <dlfcn.h>
#include <hidapi.h>

#define HIDAPI_EXPORT extern "C" __attribute__((visibility("default")))

// The definition that this library's own would otherwise hide, looked up
// once per function.  The library is linked against hidapi, so one is always
// there.
#define NEXT(name)                                                                         \
  ([] {                                                                                    \
    static const auto next = reinterpret_cast<decltype(&::name)>(dlsym(RTLD_NEXT, #name)); \
    return next;                                                                           \
  }())

HIDAPI_EXPORT int hid_init(void) { return NEXT(hid_init)(); }

HIDAPI_EXPORT int hid_exit(void) { return NEXT(hid_exit)(); }

HIDAPI_EXPORT hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
  return NEXT(hid_enumerate)(vendor_id, product_id);
}

HIDAPI_EXPORT void hid_free_enumeration(hid_device_info* devices) {
  NEXT(hid_free_enumeration)(devices);
}

HIDAPI_EXPORT hid_device* hid_open(unsigned short vendor_id, unsigned short product_id,
                                   const wchar_t* serial_number) {
  return NEXT(hid_open)(vendor_id, product_id, serial_number);
}

HIDAPI_EXPORT hid_device* hid_open_path(const char* path) { return NEXT(hid_open_path)(path); }

HIDAPI_EXPORT int hid_write(hid_device* device, const unsigned char* data, size_t length) {
  return NEXT(hid_write)(device, data, length);
}

HIDAPI_EXPORT int hid_read_timeout(hid_device* device, unsigned char* data, size_t length,
                                   int milliseconds) {
  return NEXT(hid_read_timeout)(device, data, length, milliseconds);
}

HIDAPI_EXPORT int hid_read(hid_device* device, unsigned char* data, size_t length) {
  return NEXT(hid_read)(device, data, length);
}

HIDAPI_EXPORT int hid_set_nonblocking(hid_device* device, int nonblock) {
  return NEXT(hid_set_nonblocking)(device, nonblock);
}

HIDAPI_EXPORT int hid_send_feature_report(hid_device* device, const unsigned char* data,
                                          size_t length) {
  return NEXT(hid_send_feature_report)(device, data, length);
}

HIDAPI_EXPORT int hid_get_feature_report(hid_device* device, unsigned char* data, size_t length) {
  return NEXT(hid_get_feature_report)(device, data, length);
}

HIDAPI_EXPORT int hid_get_input_report(hid_device* device, unsigned char* data, size_t length) {
  return NEXT(hid_get_input_report)(device, data, length);
}

HIDAPI_EXPORT void hid_close(hid_device* device) { NEXT(hid_close)(device); }

HIDAPI_EXPORT int hid_get_manufacturer_string(hid_device* device, wchar_t* text, size_t length) {
  return NEXT(hid_get_manufacturer_string)(device, text, length);
}

HIDAPI_EXPORT int hid_get_product_string(hid_device* device, wchar_t* text, size_t length) {
  return NEXT(hid_get_product_string)(device, text, length);
}

HIDAPI_EXPORT int hid_get_serial_number_string(hid_device* device, wchar_t* text, size_t length) {
  return NEXT(hid_get_serial_number_string)(device, text, length);
}

HIDAPI_EXPORT int hid_get_indexed_string(hid_device* device, int index, wchar_t* text,
                                         size_t length) {
  return NEXT(hid_get_indexed_string)(device, index, text, length);
}

HIDAPI_EXPORT const wchar_t* hid_error(hid_device* device) { return NEXT(hid_error)(device); }

HIDAPI_EXPORT const hid_api_version* hid_version(void) { return NEXT(hid_version)(); }

HIDAPI_EXPORT const char* hid_version_str(void) { return NEXT(hid_version_str)(); }
