// Private folders for a fuzz run: the libraries' settings and lock files and
// the simulated USB devices live there, never in the user's own folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Makes the folder on first use, points XDG_CONFIG_HOME, XDG_RUNTIME_DIR and
// VANTORSIM_HID_DIR into it, and removes it when the process exits.
const std::string& private_folder();

// Replaces the file name in the private folder with data; returns its path.
std::string write_private_file(const char* name, const uint8_t* data, size_t size);

}  // namespace fuzz
