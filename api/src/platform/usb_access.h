// Whether a controller is attached that this user may not open.  A refused
// USB open looks the same as no controller at all; only the device nodes
// tell the two apart, so that a person can be told how to fix it.
#pragma once

namespace vantorlib::platform {

// class_dir is where the kernel lists the hidraw devices (/sys/class/hidraw),
// dev_dir where their nodes are (/dev).
bool usb_access_denied_at(const char* class_dir, const char* dev_dir);

}  // namespace vantorlib::platform
