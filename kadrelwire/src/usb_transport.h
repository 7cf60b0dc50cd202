// The first-generation controller as a USB HID device: one output report per
// request, one input report per response, both with report ID 1 and 121
// bytes long (the ID, then a frame padded with zeros).
#pragma once

#include <cstdint>

#include "ports.h"

namespace kadrelwire {

constexpr uint8_t kReportId = 1;
constexpr size_t kReportSize = 121;

// Finds and opens the port's controller; the caller holds the port's lock
// and has closed its earlier connection.
uint16_t usb_open(Port& port, uint8_t port_number, const char* product, const char* serial);

void usb_close(Port& port);

}  // namespace kadrelwire
