// Reading and writing one output's configuration, for the exports and for
// the device settings that old firmware keeps inside it.
#pragma once

#include <cstdint>

#include <tkcmdset.h>

#include "vantorlib.h"

namespace vantorlib {

// api_get_channel_config without the export's argument checks.
uint16_t read_channel_config(uint8_t port, uint8_t output, uint8_t which, ChannelConfig* record);

// The second generation's record as it is written: the output's slew rate in
// the option bits and, on old firmware, the inputs' differential mode in the
// trigger code.
tkcmdset_pulse_config pulse_record_for_write(uint8_t output, const ChannelConfig& config);
void apply_legacy_settings(uint8_t output, tkcmdset_pulse_config* record);

}  // namespace vantorlib
