// The command set's one HID feature report.  It bypasses the transaction:
// no opcode, no lock, no answer, and always the USB device, even on a port
// whose commands go over TCP.
#include <hidapi.h>

#include "common/bytes.h"
#include "port_table.h"
#include "tkcmdset.h"

namespace {

uint16_t feature_value(uint32_t feature) {
  switch (feature) {
    case 101: return 1;
    case 102: return 2;
    case 103: return 3;
    default: return static_cast<uint16_t>(feature);
  }
}

}  // namespace

extern "C" TKCMDSET_API uint16_t tkcmdset_set_feature(uint8_t port, uint32_t feature) {
  linkwerk::Port* entry = linkwerk::port_entry(port);
  if (entry == nullptr) return TKUSB_INVALID_PORT_ERR;
  if (entry->hid.open == 0 || entry->hid.device == nullptr) return TKUSB_NO_PORT_INIT_ERR;
  uint8_t report[linkwerk::kHidFeatureLength] = {entry->reports.feature.report_id};
  common::store_be16(report + 1, feature_value(feature));
  if (hid_send_feature_report(entry->hid.device, report, sizeof report) < 0) {
    return TKUSB_SET_FEATURE_ERR;
  }
  return 0;
}
