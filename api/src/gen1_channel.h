// The first generation's channel configuration: its active settings live
// behind separate pulse, repeat, trigger-map and special commands, its
// defaults in the channel block.
#pragma once

#include <cstdint>

#include "vantorlib.h"

namespace vantorlib {

uint16_t gen1_read_default(uint8_t port, uint8_t output, ChannelConfig* record);

// Fills record with what was read, also when a command fails part-way.
uint16_t gen1_read_active(uint8_t port, uint8_t output, ChannelConfig* record);

// config has its mode normalised already.
uint16_t gen1_write_active(uint8_t port, uint8_t output, const ChannelConfig& config);
uint16_t gen1_write_default(uint8_t port, uint8_t output, const ChannelConfig& config);

// Trigger maps follow the outputs: rebuilt from both outputs' settings after
// every active write.  Statuses are not reported: the write itself succeeded.
void gen1_rebuild_trigger_maps(uint8_t port, const ChannelConfig pair[2]);

// Puts every output whose settings say test mode on the internal trigger
// again after a default write.
void gen1_restart_test_outputs(uint8_t port, const ChannelConfig pair[2]);

}  // namespace vantorlib
