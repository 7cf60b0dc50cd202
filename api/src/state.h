// The library's process-wide variables.  They are plain data on purpose: the
// calls that change them (opening, closing, configuration) are the caller's
// to serialise, so a lock here would only hide a caller's bug.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorlib {

constexpr uint8_t kPortCount = 50;
constexpr size_t kSysinfoSize = 84;
constexpr size_t kVersionFieldSize = 20;

// Firmware of this revision or lower keeps the slew rates and differential
// inputs inside each output's pulse configuration instead of a block of
// their own.
constexpr int32_t kLastLegacyRevision = 10;

// What old firmware keeps inside the pulse configuration, mirrored so that
// every channel write can carry it.  Index 0 is output / input 1.
struct LegacySettings {
  uint8_t slew[2] = {3, 3};
  uint8_t loaded[2] = {0, 0};
  uint8_t differential[2] = {0, 0};
};

struct SharedState {
  uint8_t first_generation[kPortCount] = {};
  // The system information of the port opened last, whatever port a later
  // call names: one controller per client is the common case.
  uint8_t sysinfo[kSysinfoSize] = {};
  int32_t firmware_revision = 0;
  LegacySettings legacy;
};

SharedState& state();

// Ports of 50 or more have no flag and go to the second generation, which
// refuses them with its own port error.
bool is_first_generation(uint8_t port);
void set_first_generation(uint8_t port, bool first);

inline bool legacy_firmware() { return state().firmware_revision <= kLastLegacyRevision; }

}  // namespace vantorlib
