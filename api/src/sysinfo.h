// The system-information cache: the version texts of the port opened last
// and the firmware revision scanned from them.
#pragma once

#include <cstdint>

namespace vantorlib {

void clear_sysinfo();

// Reads the port's system information into the cache (not cleared first, so
// a failed read keeps the record of an earlier one).  Returns the read's
// status; the caller decides whether to take the revision.
uint16_t read_sysinfo(uint8_t port);

// Takes the firmware revision from the cache when its text has one.
void scan_cached_revision();

// Copies the three 20-byte texts of the cache into the non-null buffers.
void copy_cached_versions(char* firmware, char* hardware, char* serial);

}  // namespace vantorlib
