// hidapi's C interface against simulated USB devices instead of the kernel's
// hidraw nodes.  The devices are the socket files in $VANTORSIM_HID_DIR,
// listed in name order.  A process that finds these functions before the
// real hidapi's (linked earlier, or preloaded) drives the simulator with its
// USB code unchanged.
#include <dirent.h>
#include <hidapi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "device_link.h"

// Plain C names with default visibility, so that a program written for hidapi resolves its calls
// here even when the rest of the library is built with hidden symbols.
#define SIMHID_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace wire = vantorsim::hidwire;

// An unset variable, an empty one and a folder that cannot be opened all give an empty list, which
// callers see as no devices present.
std::vector<std::string> device_paths() {
  std::vector<std::string> paths;
  const char* folder = std::getenv(wire::kDirectoryVariable);
  if (folder == nullptr || *folder == '\0') return paths;
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) return paths;
  while (dirent* entry = ::readdir(dir)) {
    std::string path = std::string(folder) + "/" + entry->d_name;
    struct stat info;
    // Drops ".", ".." and ordinary files, and also an entry that vanished after readdir returned
    // it. stat follows links, so a link to a socket counts as a device.
    if (::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) paths.push_back(path);
  }
  ::closedir(dir);
  // readdir promises no order; sorting makes hid_open pick the same device each time when several
  // match.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Allocated with malloc: hid_free_enumeration frees them as hidapi does.
wchar_t* wide_copy(const char* text) {
  size_t length = std::strlen(text);
  auto* copy = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
  if (copy == nullptr) return nullptr;
  // Going through unsigned char turns byte 0xE9 into 233; a signed char would give a negative wide
  // character.
  for (size_t i = 0; i < length; ++i) copy[i] = static_cast<unsigned char>(text[i]);
  copy[length] = L'\0';
  return copy;
}

hid_device_info* describe(const std::string& path, const wire::Identity& identity) {
  // Zeroed memory leaves next null, which ends the list at this entry until hid_enumerate links
  // another, and leaves the fields not set below at 0.
  auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
  if (info == nullptr) return nullptr;
  info->path = ::strdup(path.c_str());
  info->vendor_id = identity.vendor_id;
  info->product_id = identity.product_id;
  info->serial_number = wide_copy(identity.serial);
  info->manufacturer_string = wide_copy(identity.manufacturer);
  info->product_string = wide_copy(identity.product);
  info->interface_number = 0;
  info->bus_type = HID_API_BUS_USB;
  return info;
}

// Uses a short connection of its own, so listing the devices takes no reports from handles that
// are already open. A device that accepts but stays silent holds the caller up until
// query_identity's deadline.
bool ask_identity(const std::string& path, wire::Identity* identity) {
  int fd = simhid::connect_device(path.c_str());
  if (fd < 0) return false;
  bool answered = simhid::query_identity(fd, identity);
  ::close(fd);
  return answered;
}

// An id of 0 matches any device, so 0 and 0 together list them all.
bool wanted(const wire::Identity& identity, unsigned short vendor_id, unsigned short product_id) {
  return (vendor_id == 0 || identity.vendor_id == vendor_id) &&
         (product_id == 0 || identity.product_id == product_id);
}

int copy_string(hid_device* dev, const char* text, wchar_t* string, size_t maxlen) {
  if (string == nullptr || maxlen == 0) {
    simhid::set_error(dev, "Zero buffer/length");
    return -1;
  }
  // Leaves room for the terminator: a maxlen of 8 takes at most 7 characters. A text that is cut
  // short still returns 0.
  size_t length = std::min(std::strlen(text), maxlen - 1);
  for (size_t i = 0; i < length; ++i) string[i] = static_cast<unsigned char>(text[i]);
  string[length] = L'\0';
  return 0;
}

int unsupported(hid_device* dev) {
  simhid::set_error(dev, "Not supported by the simulated device");
  return -1;
}

}  // namespace

// There is no state for the whole process to set up or tear down; each handle owns its socket and
// its queue.
SIMHID_EXPORT int hid_init(void) { return 0; }

SIMHID_EXPORT int hid_exit(void) { return 0; }

SIMHID_EXPORT hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
  hid_device_info* first = nullptr;
  // tail points to the pointer that the next entry goes into, at first the list head itself, so
  // the first entry needs no special case and the list keeps the order of the paths.
  hid_device_info** tail = &first;
  for (const std::string& path : device_paths()) {
    wire::Identity identity{};
    // A socket file whose device is gone or does not answer is passed over, so it does not hide
    // the others.
    if (!ask_identity(path, &identity) || !wanted(identity, vendor_id, product_id)) continue;
    hid_device_info* info = describe(path, identity);
    // Out of memory ends the search, but the entries made so far are still returned.
    if (info == nullptr) break;
    *tail = info;
    tail = &info->next;
  }
  simhid::set_error(nullptr, first != nullptr ? "Success" : "No HID devices found in the system.");
  return first;
}

SIMHID_EXPORT void hid_free_enumeration(hid_device_info* devs) {
  while (devs != nullptr) {
    // Read before the entry is freed, as the link lies inside it. The strings may be null after a
    // failed allocation, which free accepts.
    hid_device_info* next = devs->next;
    std::free(devs->path);
    std::free(devs->serial_number);
    std::free(devs->manufacturer_string);
    std::free(devs->product_string);
    std::free(devs);
    devs = next;
  }
}

SIMHID_EXPORT hid_device* hid_open_path(const char* path) {
  if (path == nullptr) {
    simhid::set_error(nullptr, "Invalid path");
    return nullptr;
  }
  int fd = simhid::connect_device(path);
  if (fd < 0) {
    // errno is still the one from the failed call, because connect_device restores it after
    // closing the socket.
    simhid::set_error(nullptr, std::strerror(errno));
    return nullptr;
  }
  // The nothrow form gives null instead of an exception, so a C caller gets an ordinary failure.
  auto* dev = new (std::nothrow) hid_device;
  if (dev == nullptr) {
    ::close(fd);
    simhid::set_error(nullptr, "Out of memory");
    return nullptr;
  }
  dev->fd = fd;
  // The identity is fetched once, before the caller gets the handle, and the string functions
  // later answer from this copy. Until then errors go to the thread's text, since a caller given
  // null has no handle to ask.
  if (!simhid::query_identity(fd, &dev->identity)) {
    ::close(fd);
    delete dev;
    simhid::set_error(nullptr, "Device does not answer");
    return nullptr;
  }
  simhid::set_error(nullptr, "Success");
  return dev;
}

SIMHID_EXPORT hid_device* hid_open(unsigned short vendor_id, unsigned short product_id,
                                   const wchar_t* serial_number) {
  hid_device_info* devices = hid_enumerate(vendor_id, product_id);
  const char* chosen = nullptr;
  for (hid_device_info* info = devices; info != nullptr && chosen == nullptr; info = info->next) {
    // A null serial number accepts the first device listed. An entry without a serial string can
    // match only in that case.
    if (serial_number == nullptr ||
        (info->serial_number != nullptr && std::wcscmp(serial_number, info->serial_number) == 0)) {
      chosen = info->path;
    }
  }
  hid_device* dev = nullptr;
  if (chosen != nullptr) {
    dev = hid_open_path(chosen);
  } else {
    // Replaces the text that hid_enumerate left, which may be "Success" when devices matched by id
    // but not by serial number.
    simhid::set_error(nullptr, "Device with requested VID/PID/(SerialNumber) not found");
  }
  // Freed only after the open, because chosen points into this list.
  hid_free_enumeration(devices);
  return dev;
}

SIMHID_EXPORT int hid_write(hid_device* dev, const unsigned char* data, size_t length) {
  if (dev == nullptr || data == nullptr) return -1;
  // The buffer is sent whole, its first byte included, and the result is the count the device
  // acknowledged rather than length.
  return simhid::send_and_confirm(dev, wire::kOutputReport, data, length, wire::kWriteAck);
}

SIMHID_EXPORT int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length,
                                   int milliseconds) {
  if (dev == nullptr || data == nullptr) return -1;
  return simhid::read_report(dev, data, length, milliseconds);
}

SIMHID_EXPORT int hid_read(hid_device* dev, unsigned char* data, size_t length) {
  if (dev == nullptr) return -1;
  // Nonblocking mode is just a timeout of 0, and blocking mode one of -1. hid_read_timeout does
  // not look at the flag, so an explicit timeout holds in either mode.
  return hid_read_timeout(dev, data, length, dev->nonblocking ? 0 : -1);
}

SIMHID_EXPORT int hid_set_nonblocking(hid_device* dev, int nonblock) {
  if (dev == nullptr) return -1;
  dev->nonblocking = nonblock != 0;
  return 0;
}

SIMHID_EXPORT int hid_send_feature_report(hid_device* dev, const unsigned char* data,
                                          size_t length) {
  if (dev == nullptr || data == nullptr) return -1;
  return simhid::send_and_confirm(dev, wire::kFeatureReport, data, length, wire::kFeatureAck);
}

SIMHID_EXPORT int hid_get_feature_report(hid_device* dev, unsigned char*, size_t) {
  // dev is not checked because a null one is allowed here: the text then goes to the calling
  // thread's buffer.
  return unsupported(dev);
}

SIMHID_EXPORT int hid_get_input_report(hid_device* dev, unsigned char*, size_t) {
  return unsupported(dev);
}

SIMHID_EXPORT void hid_close(hid_device* dev) {
  if (dev == nullptr) return;
  ::close(dev->fd);
  // The report queue is part of the handle, so reports not yet read are lost with it.
  delete dev;
}

SIMHID_EXPORT int hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  if (dev == nullptr) return -1;
  return copy_string(dev, dev->identity.manufacturer, string, maxlen);
}

SIMHID_EXPORT int hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  if (dev == nullptr) return -1;
  return copy_string(dev, dev->identity.product, string, maxlen);
}

SIMHID_EXPORT int hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  if (dev == nullptr) return -1;
  return copy_string(dev, dev->identity.serial, string, maxlen);
}

// The string descriptors a controller carries: 1 manufacturer, 2 product,
// 3 serial number, 5 hardware version.
SIMHID_EXPORT int hid_get_indexed_string(hid_device* dev, int string_index, wchar_t* string,
                                         size_t maxlen) {
  if (dev == nullptr) return -1;
  // A device can declare that it has no indexed strings; the three named string calls above still
  // work for it.
  if (dev->identity.indexed_strings == 0) {
    simhid::set_error(dev, "Indexed strings are not supported");
    return -1;
  }
  switch (string_index) {
    case 1: return copy_string(dev, dev->identity.manufacturer, string, maxlen);
    case 2: return copy_string(dev, dev->identity.product, string, maxlen);
    case 3: return copy_string(dev, dev->identity.serial, string, maxlen);
    case 5: return copy_string(dev, dev->identity.hardware, string, maxlen);
    // Index 4 ends up here with every other number not listed.
    default: simhid::set_error(dev, "Invalid string index"); return -1;
  }
}

// Returns the live buffer and not a copy, so a later failure on the same handle or thread changes
// the text behind the pointer.
SIMHID_EXPORT const wchar_t* hid_error(hid_device* dev) { return simhid::error_text(dev); }

SIMHID_EXPORT const hid_api_version* hid_version(void) {
  // Static, so the returned pointer stays valid after the call. The numbers are those of the
  // hidapi header this was built with.
  static const hid_api_version version = {HID_API_VERSION_MAJOR, HID_API_VERSION_MINOR,
                                          HID_API_VERSION_PATCH};
  return &version;
}

SIMHID_EXPORT const char* hid_version_str(void) { return HID_API_VERSION_STR; }
