// The second generation's side of the driver table, over linkwerk.
#pragma once

#include <cstdint>

#include <tkcmdset.h>

#include "channel_convert.h"
#include "vantorlib.h"

namespace vantorlib::gen2 {

// gen2_channel.cpp: one output's pulse configuration.
uint16_t read_active(uint8_t port, uint8_t output, ChannelConfig* record);
uint16_t read_default(uint8_t port, uint8_t output, ChannelConfig* record);
uint16_t write_active(uint8_t port, uint8_t output, uint8_t which, const ChannelConfig pair[2]);
uint16_t write_default(uint8_t port, uint8_t output, const ChannelConfig pair[2]);
uint16_t write_active_unchecked(uint8_t port, uint8_t output, const ChannelConfig& config);
uint16_t write_default_unchecked(uint8_t port, uint8_t output, const ChannelConfig& config);

// gen2_settings.cpp: the device settings, and the part of them that old
// firmware keeps in each output's pulse configuration.
uint16_t get_settings(uint8_t port, uint8_t* slew, uint8_t* differential, uint8_t* limit48V);
uint16_t set_settings(uint8_t port, const uint8_t* slew, uint8_t* differential, uint8_t limit48V);
CarriedSettings carried_settings(uint8_t output);
// The first default read of each output on old firmware learns them.
void learn_carried_settings(uint8_t output, const tkcmdset_pulse_config& record);

// gen2_addressing.cpp
uint16_t reset_default_tcp(uint8_t port);

}  // namespace vantorlib::gen2
