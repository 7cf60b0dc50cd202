// The firmware version text is the controller's firmware part number, a
// point and a three-digit revision; the revision decides where the firmware
// keeps its device settings.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorlib {

// Reads the revision from a text field of field_size bytes that need not be
// terminated.  False, and *revision untouched, when the text is not the
// firmware's part number followed by one to three digits.
bool scan_firmware_revision(const char* field, size_t field_size, int32_t* revision);

}  // namespace vantorlib
