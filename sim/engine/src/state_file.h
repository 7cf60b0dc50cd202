// A simulated controller's EEPROM image kept on disk, so a restarted
// simulator keeps what a library wrote, like a real controller does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantorsim {

// Fills image with the file's bytes.  False, image untouched, when there is
// no such file.  Anything else that is not a regular file of exactly size
// bytes throws std::invalid_argument naming the path: a mistyped path must
// not be overwritten with a factory image, and a FIFO must not hang the
// start.
bool load_state_file(const std::string& path, uint8_t* image, size_t size);

// Replaces the file atomically (temporary file, fsync, rename), so a crash
// never leaves half an image behind.
bool save_state_file(const std::string& path, const uint8_t* image, size_t size);

}  // namespace vantorsim
