// A command over USB: one output report out, one input report back.  HID
// reports are framed by the bus, so there is no check byte and no length
// table here.  hidraw queues every input report per handle: an answer that
// came after an earlier time-out would sit first in the queue, so the queue
// is emptied before each request.
#include <hidapi.h>

#include <cwchar>

#include "command.h"
#include "platform/port_lock.h"
#include "port_table.h"
#include "tkcmdset.h"
#include "transaction.h"

namespace linkwerk {
namespace {

bool reported_timeout(hid_device* device) {
  const wchar_t* text = hid_error(device);
  return text != nullptr && std::wcscmp(text, L"Timeout") == 0;
}

// A failing read ends the draining quietly: the write or read that follows
// meets the same fault and reports it.
void discard_queued_reports(hid_device* device) {
  uint8_t stale[kHidReportLength];
  while (hid_read_timeout(device, stale, sizeof stale, 0) > 0) {
  }
}

uint16_t exchange(hid_device* device, const uint8_t* request, uint8_t* response,
                  int timeout_ms) {
  discard_queued_reports(device);
  if (hid_write(device, request, kHidReportLength) < 0) {
    return reported_timeout(device) ? TKUSB_WRITE_TIMEOUT_ERR : TKUSB_WRITE_FAILED_ERR;
  }
  const uint8_t expected_report = response[0];
  int got = hid_read_timeout(device, response, kHidReportLength, timeout_ms);
  if (got == 0) return TKUSB_READ_TIMEOUT_ERR;
  if (got < 0) return reported_timeout(device) ? TKUSB_READ_TIMEOUT_ERR : TKUSB_READ_FAILED_ERR;
  // Every answer is a whole report; the bytes of a short one past its end
  // are the previous answer's, and must not be decoded as this one's.
  if (got < kHidReportLength) return TKUSB_READ_INCOMPLETE_ERR;
  if (response[1] == kErrorResponseMarker) return error_frame_status(response);
  if (response[0] != expected_report) return TKCMDSET_UNEXPECTED_RESPONSE_ERR;
  if (response[1] != request[1]) return TKCMDSET_INVALID_RESPONSE_ERR;
  return 0;
}

}  // namespace

uint16_t usb_transaction(unsigned port, uint8_t* request, uint8_t* response, int timeout_ms) {
  using platform::LockResult;
  using platform::LockTransport;
  LockResult lock = platform::acquire_port_lock(LockTransport::Usb, port, kPortLockTimeoutMs);
  if (lock == LockResult::TimedOut) return TKCMDSET_MUTEX_TIMEOUT_ERR;
  if (lock == LockResult::Failed) return TKCMDSET_MUTEX_FAILED_ERR;
  const HidSlot& slot = port_entry(port)->hid;
  uint16_t status = slot.open != 0 && slot.device != nullptr
                        ? exchange(slot.device, request, response, timeout_ms)
                        : uint16_t{TKUSB_NO_PORT_INIT_ERR};
  platform::release_port_lock(LockTransport::Usb, port);
  return status;
}

}  // namespace linkwerk
