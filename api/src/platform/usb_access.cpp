#include "platform/usb_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "vantorlib.h"

namespace vantorlib::platform {

namespace {

struct UsbId {
  unsigned vendor;
  unsigned product;
};

// Both generations: second, then first.
constexpr UsbId kControllers[] = {{0x0483, 0x5A3C}, {0x0483, 0x5A3B}};

// Paths in fixed buffers: std::string's out-of-line template code would be
// exported by the library in unoptimised builds.  A path too long for the
// buffer is no node of ours.
bool join(char (&path)[PATH_MAX], const char* folder, const char* name, const char* tail) {
  const int length = std::snprintf(path, sizeof path, "%s/%s%s", folder, name, tail);
  return length > 0 && static_cast<size_t>(length) < sizeof path;
}

// The HID device's uevent names bus, vendor and product, e.g.
// "HID_ID=0003:00000483:00005A3C".
bool is_controller(const char* class_dir, const char* name) {
  char path[PATH_MAX];
  if (!join(path, class_dir, name, "/device/uevent")) {
    return false;
  }
  FILE* uevent = std::fopen(path, "re");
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
bool open_refused(const char* dev_dir, const char* name) {
  char node[PATH_MAX];
  if (!join(node, dev_dir, name, "")) {
    return false;
  }
  const int fd = open(node, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    const char* name = entry->d_name;
    if (std::strncmp(name, "hidraw", 6) != 0) {
      continue;
    }
    if (is_controller(class_dir, name) && open_refused(dev_dir, name)) {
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
