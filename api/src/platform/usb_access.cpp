#include "platform/usb_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "vantorlib.h"

namespace vantorlib::platform {

namespace {

struct UsbId {
  unsigned vendor;
  unsigned product;
};

// Both generations: second, then first.
constexpr UsbId kControllers[] = {{0x0483, 0x5A3C}, {0x0483, 0x5A3B}};

// The HID device's uevent names bus, vendor and product, e.g.
// "HID_ID=0003:00000483:00005A3C".
bool is_controller(const std::string& device_dir) {
  FILE* uevent = std::fopen((device_dir + "/uevent").c_str(), "re");
  if (uevent == nullptr) {
    return false;
  }
  bool found = false;
  char line[256];
  while (!found && std::fgets(line, sizeof line, uevent) != nullptr) {
    unsigned bus = 0;
    unsigned vendor = 0;
    unsigned product = 0;
    if (std::sscanf(line, "HID_ID=%x:%x:%x", &bus, &vendor, &product) != 3 || bus != BUS_USB) {
      continue;
    }
    for (const UsbId& id : kControllers) {
      found = found || (id.vendor == vendor && id.product == product);
    }
  }
  std::fclose(uevent);
  return found;
}

// Tried the way hidapi opens it; only a refusal counts, a node that is
// missing or busy is another problem.
bool open_refused(const std::string& node) {
  const int fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return false;
  }
  return errno == EACCES || errno == EPERM;
}

}  // namespace

bool usb_access_denied_at(const char* class_dir, const char* dev_dir) {
  DIR* devices = opendir(class_dir);
  if (devices == nullptr) {
    return false;
  }
  bool denied = false;
  while (const dirent* entry = readdir(devices)) {
    const std::string name = entry->d_name;
    if (name.rfind("hidraw", 0) != 0) {
      continue;
    }
    if (is_controller(std::string(class_dir) + "/" + name + "/device") &&
        open_refused(std::string(dev_dir) + "/" + name)) {
      denied = true;
      break;
    }
  }
  closedir(devices);
  return denied;
}

}  // namespace vantorlib::platform

extern "C" VANTORLIB_API int api_usb_access_denied(void) {
  return vantorlib::platform::usb_access_denied_at("/sys/class/hidraw", "/dev") ? 1 : 0;
}
