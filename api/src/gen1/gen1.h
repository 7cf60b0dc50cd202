// The first generation's side of the driver table, over kadrelwire.
#pragma once

#include <cstdint>

#include "vantorlib.h"

namespace vantorlib::gen1 {

// gen1_channel.cpp: one output's configuration.
uint16_t read_active(uint8_t port, uint8_t output, ChannelConfig* record);
uint16_t read_default(uint8_t port, uint8_t output, ChannelConfig* record);
uint16_t write_active(uint8_t port, uint8_t output, uint8_t which, const ChannelConfig pair[2]);
uint16_t write_default(uint8_t port, uint8_t output, const ChannelConfig pair[2]);
uint16_t write_active_unchecked(uint8_t port, uint8_t output, const ChannelConfig& config);
uint16_t write_default_unchecked(uint8_t port, uint8_t output, const ChannelConfig& config);

// gen1_settings.cpp: the device settings in the channel and configuration
// blocks.
uint16_t get_settings(uint8_t port, uint8_t* slew, uint8_t* differential, uint8_t* limit48V);
uint16_t set_settings(uint8_t port, const uint8_t* slew, uint8_t* differential, uint8_t limit48V);

}  // namespace vantorlib::gen1
