#include "controller.h"

#include <kdx8.h>
#include <sysexits.h>
#include <tkcmdset.h>

#include "status_message.h"
#include "vantorclient/controller_model.h"
#include "vantorlib.h"

namespace vantorctl {

namespace {

// A network connection always uses port 0: the library names statuses from
// the catalogue of port 0's generation, so a first-generation controller
// reached over TCP gets its own names.
constexpr uint8_t kNetworkPort = 0;

bool is_not_found(uint16_t status) {
  return status == TKCMDSET_DEVICE_NOT_FOUND_ERR || status == KDX8_DEVICE_NOT_FOUND_ERR;
}

// A port with no controller stays "not found" whatever the permissions: the
// controllers are counted without opening them.
int usb_open_exit_code(uint16_t status) {
  if (is_not_found(status)) return EX_UNAVAILABLE;
  if (api_usb_access_denied()) return EX_NOPERM;
  return command_exit_code(status);
}

int tcp_open_exit_code(uint16_t status) {
  switch (status) {
    case TKTCP_SOCKET_ERR:
    case TKTCP_BAD_ADDR_ERR:
    case KDX8_CONNECT_ERR:
    case KDX8_BAD_HOST_ERR: return EX_UNAVAILABLE;
    default: return command_exit_code(status);
  }
}

}  // namespace

Controller::~Controller() {
  if (open_) api_shutdown(port_);
}

int Controller::open(const Target& target, bool report_absence) {
  uint16_t status = 0;
  int code = 0;
  if (target.usb) {
    port_ = target.usb_port;
    name_ = "USB port " + std::to_string(port_);
    status = api_init(port_, controller::kUsbProduct, nullptr);
    if (status != 0) code = usb_open_exit_code(status);
  } else {
    port_ = kNetworkPort;
    name_ = target.host;
    status = api_connect(port_, controller::kUsbProduct, target.host.c_str());
    if (status != 0) code = tcp_open_exit_code(status);
  }
  // Closing is harmless where nothing opened, and needed where the open
  // succeeded but what followed it failed.
  open_ = true;
  if (code != 0) {
    if (code == EX_UNAVAILABLE && !report_absence) return code;
    report((code == EX_UNAVAILABLE ? "no controller at " : "cannot open ") + name_ + ": " +
               describe_status(status),
           status);
    return code;
  }
  generation_ = api_connected_device(port_);
  if (generation_ == 0) {
    // The status query failed; asking again gives its status.
    return report_failure("no answer from " + name_, api_get_status(port_));
  }
  return 0;
}

}  // namespace vantorctl
