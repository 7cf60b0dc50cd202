// What differs between the two controller generations: one table of
// functions per generation.  driver_for() picks a port's table; the rules
// above it (argument checks, read-back and rollback, block edits) are written
// once and call through the table.  Where both libraries offer a command with
// the same meaning and signature, the table holds the library's function
// itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vantorlib.h"

namespace vantorlib {

// The light head's identification field: not terminated when full.
constexpr size_t kHeadIdentificationSize = 16;

struct Driver {
  int generation;  // 1 or 2, as api_connected_device reports it
  // One light head serves both outputs; api_get_light_data2 reads it as
  // api_get_light_data does.
  bool one_light_head;

  uint16_t (*shutdown)(uint8_t port);
  uint16_t (*status)(uint8_t port, uint16_t* word);
  uint16_t (*special)(uint8_t port, uint16_t function, uint32_t value, uint32_t* result);
  uint16_t (*run_diags)(uint8_t port, uint8_t selector);
  uint16_t (*get_volts)(uint8_t port, uint8_t channel, uint32_t* value);
  uint16_t (*trigger)(uint8_t port, uint8_t output);
  uint16_t (*read_eemem_block)(uint8_t port, uint32_t address, uint8_t* block, uint16_t length);
  uint16_t (*write_eemem_block)(uint8_t port, uint32_t address, const uint8_t* block,
                                uint16_t length);
  uint16_t (*get_ip)(uint8_t port, uint32_t* address, uint32_t* mask, uint32_t* gateway);
  uint16_t (*set_ip)(uint8_t port, uint32_t address, uint32_t mask, uint32_t gateway);
  uint16_t (*get_mac)(uint8_t port, uint8_t mac[6]);

  // The limits the controller computes from its light head's ratings.
  uint16_t (*calc_led_temp)(uint8_t port, uint8_t output, uint32_t width, float current,
                            float* temperature);
  uint16_t (*calc_max_current)(uint8_t port, uint8_t output, uint32_t width, float* current);
  uint16_t (*calc_max_freq)(uint8_t port, uint8_t output, uint32_t width, float current,
                            uint16_t* frequency);
  uint16_t (*calc_max_width)(uint8_t port, uint8_t output, float current, uint32_t* width);
  uint16_t (*calc_supply_voltage)(uint8_t port, uint8_t output, uint32_t width, float current,
                                  float* voltage);

  // One output's configuration.  The checked writes get both outputs'
  // configurations with the new one in place (a rollback calls again with
  // the previous one); the unchecked ones get only the new one.
  uint16_t (*read_active)(uint8_t port, uint8_t output, ChannelConfig* record);
  uint16_t (*read_default)(uint8_t port, uint8_t output, ChannelConfig* record);
  uint16_t (*write_active)(uint8_t port, uint8_t output, uint8_t which,
                           const ChannelConfig pair[2]);
  uint16_t (*write_default)(uint8_t port, uint8_t output, const ChannelConfig pair[2]);
  uint16_t (*write_active_unchecked)(uint8_t port, uint8_t output, const ChannelConfig& config);
  uint16_t (*write_default_unchecked)(uint8_t port, uint8_t output, const ChannelConfig& config);

  // The five device-wide settings; the caller has checked the pointers and
  // cleared *limit48V.
  uint16_t (*get_settings)(uint8_t port, uint8_t* slew, uint8_t* differential, uint8_t* limit48V);
  uint16_t (*set_settings)(uint8_t port, const uint8_t* slew, uint8_t* differential,
                           uint8_t limit48V);

  // Fills kHeadIdentificationSize bytes with the identification of the head
  // on output (1 or 2).
  uint16_t (*read_identification)(uint8_t port, uint8_t output, char* field);
  // The caller has cleared the non-null buffers.
  uint16_t (*get_versions)(uint8_t port, char* firmware, char* hardware, char* serial);
  uint16_t (*get_errors)(uint8_t port, uint16_t* code, uint8_t* count);
  uint16_t (*reset_default_tcp)(uint8_t port);
};

namespace gen1 {
extern const Driver kDriver;
}
namespace gen2 {
extern const Driver kDriver;
}

// The table of the generation the port was opened with; a port never opened
// (or of 50 or more) goes to the second generation, which refuses it itself.
const Driver& driver_for(uint8_t port);

}  // namespace vantorlib
