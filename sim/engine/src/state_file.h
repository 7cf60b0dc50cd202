// A simulated controller's EEPROM image kept on disk, so a restarted
// simulator keeps what a library wrote, like a real controller does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantorsim {

// Fills image with the file's bytes.  False, image untouched, when the file
// is missing or is not exactly size bytes long (a damaged file).
bool load_state_file(const std::string& path, uint8_t* image, size_t size);

// Replaces the file atomically (temporary file, fsync, rename), so a crash
// never leaves half an image behind.
bool save_state_file(const std::string& path, const uint8_t* image, size_t size);

}  // namespace vantorsim
