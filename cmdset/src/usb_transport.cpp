// The USB transport: one output report out, one input report back.  HID
// reports are framed by the bus, so there is no check byte and no length
// table here.  hidraw queues every input report per handle: an answer that
// came after an earlier time-out would sit first in the queue, so the queue
// is emptied before each request.
#include <hidapi.h>

#include <cwchar>

#include "port_table.h"
#include "tkcmdset.h"
#include "transaction.h"
#include "transport.h"

namespace linkwerk {
namespace {

bool reported_timeout(hid_device* device) {
  const wchar_t* text = hid_error(device);
  return text != nullptr && std::wcscmp(text, L"Timeout") == 0;
}

uint16_t has_device(const Port& port) {
  return port.hid.open != 0 && port.hid.device != nullptr ? 0 : uint16_t{TKUSB_NO_PORT_INIT_ERR};
}

// A failing read ends the draining quietly: the write or read that follows
// meets the same fault and reports it.
uint16_t discard_queued_reports(Port& port, int) {
  uint8_t stale[kHidReportLength];
  while (hid_read_timeout(port.hid.device, stale, sizeof stale, 0) > 0) {
  }
  return 0;
}

// The report is sent whole: the bytes past the payload are the request
// buffer's zero padding.
uint16_t write_report(Port& port, uint8_t* request, int) {
  if (hid_write(port.hid.device, request, kHidReportLength) < 0) {
    return reported_timeout(port.hid.device) ? TKUSB_WRITE_TIMEOUT_ERR : TKUSB_WRITE_FAILED_ERR;
  }
  return 0;
}

uint16_t read_report(Port& port, const uint8_t* request, uint8_t* response, int timeout_ms) {
  hid_device* device = port.hid.device;
  const uint8_t expected_report = response[kReportOffset];
  int got = hid_read_timeout(device, response, kHidReportLength, timeout_ms);
  if (got == 0) return TKUSB_READ_TIMEOUT_ERR;
  if (got < 0) return reported_timeout(device) ? TKUSB_READ_TIMEOUT_ERR : TKUSB_READ_FAILED_ERR;
  // Every answer is a whole report; the bytes of a short one past its end
  // are the previous answer's, and must not be decoded as this one's.
  if (got < kHidReportLength) return TKUSB_READ_INCOMPLETE_ERR;
  if (response[kOpcodeOffset] == kErrorResponseMarker) return error_frame_status(response);
  if (response[kReportOffset] != expected_report) return TKCMDSET_UNEXPECTED_RESPONSE_ERR;
  if (response[kOpcodeOffset] != request[kOpcodeOffset]) return TKCMDSET_INVALID_RESPONSE_ERR;
  return 0;
}

uint16_t close_device(Port& port) {
  if (port.hid.device != nullptr) hid_close(port.hid.device);
  port.hid.device = nullptr;
  port.hid.open = 0;
  return 0;
}

}  // namespace

// Failed commands are counted over TCP only.
extern const TransportOps kUsbTransport = {
    .lock = platform::LockTransport::Usb,
    .counts_failed_commands = false,
    .ready = has_device,
    .discard = discard_queued_reports,
    .send = write_report,
    .receive = read_report,
    .close = close_device,
};

}  // namespace linkwerk
