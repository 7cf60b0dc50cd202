/*
 * Reads system information straight into the shared state and answers later questions from there
 * without asking the controller again. read_sysinfo has to fill the cache before the revision is
 * scanned or the texts are copied.
 */
#include "sysinfo.h"

#include <cstring>

#include <tkcmdset.h>

#include "firmware_revision.h"
#include "state.h"

namespace vantorlib {

namespace {
constexpr size_t kFirmwareOffset = 0;
constexpr size_t kHardwareOffset = 20;
constexpr size_t kSerialOffset = 40;

// Copies all 20 bytes as they are and adds no terminator.
void copy_field(char* text, size_t offset) {
  if (text != nullptr) std::memcpy(text, state().sysinfo + offset, kVersionFieldSize);
}
}  // namespace

// The scanned firmware revision is kept.
void clear_sysinfo() { std::memset(state().sysinfo, 0, sizeof state().sysinfo); }

uint16_t read_sysinfo(uint8_t port) { return tkcmdset_get_sysinfo(port, state().sysinfo); }

void scan_cached_revision() {
  scan_firmware_revision(reinterpret_cast<const char*>(state().sysinfo) + kFirmwareOffset,
                         kVersionFieldSize, &state().firmware_revision);
}

void copy_cached_versions(char* firmware, char* hardware, char* serial) {
  copy_field(firmware, kFirmwareOffset);
  copy_field(hardware, kHardwareOffset);
  copy_field(serial, kSerialOffset);
}

}  // namespace vantorlib
