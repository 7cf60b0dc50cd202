// The first-generation controller as a USB HID device: one output report per
// request, one input report per response, both with report ID 1 and 121
// bytes long (the ID, then a frame padded with zeros).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kadrelwire {

constexpr uint8_t kReportId = 1;
constexpr size_t kReportSize = 121;

}  // namespace kadrelwire
