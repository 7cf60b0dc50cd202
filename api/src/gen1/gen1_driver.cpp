// The first generation's driver table: kadrelwire's commands, the paths of
// the other files of this folder, and refusals of what it does not offer.
#include <cstring>

#include <kdx8.h>

#include "driver.h"
#include "gen1/gen1.h"

namespace vantorlib::gen1 {

namespace {

uint16_t status(uint8_t port, uint16_t* word) {
  uint32_t wide = 0;
  const uint16_t result = kdx8_status(port, &wide);
  *word = static_cast<uint16_t>(wide);
  return result;
}

// One head for both outputs.
uint16_t read_identification(uint8_t port, uint8_t /*output*/, char* field) {
  char buffer[KDX8_LIGHTHEAD_BUFFER_SIZE] = {};
  const uint16_t result = kdx8_get_lighthead_data(port, buffer);
  if (result == 0) std::memcpy(field, buffer, kHeadIdentificationSize);
  return result;
}

// Each text is its own command; the first failure is reported.
uint16_t get_versions(uint8_t port, char* firmware, char* hardware, char* serial) {
  uint16_t first_failure = 0;
  auto keep = [&first_failure](uint16_t result) {
    if (first_failure == 0) first_failure = result;
  };
  if (firmware != nullptr) keep(kdx8_fw_version(port, firmware));
  if (hardware != nullptr) keep(kdx8_hw_version(port, hardware));
  if (serial != nullptr) keep(kdx8_serial_number(port, serial));
  return first_failure;
}

// The error queue and the network reset exist only on the second
// generation; nothing is checked or sent.
uint16_t get_errors(uint8_t, uint16_t*, uint8_t*) { return API_NOT_ON_FIRST_GENERATION; }
uint16_t reset_default_tcp(uint8_t) { return API_NOT_ON_FIRST_GENERATION; }

}  // namespace

const Driver kDriver = {
    .generation = 1,
    .one_light_head = true,
    .shutdown = kdx8_shutdown,
    .status = status,
    .special = kdx8_special,
    .run_diags = kdx8_run_diags,
    .get_volts = kdx8_get_volts,
    .trigger = kdx8_trigger,
    .read_eemem_block = kdx8_read_eemem_block,
    .write_eemem_block = kdx8_write_eemem_block,
    .get_ip = kdx8_get_ip,
    .set_ip = kdx8_set_ip,
    .get_mac = kdx8_get_mac,
    .calc_led_temp = kdx8_calc_led_temp,
    .calc_max_current = kdx8_calc_max_current,
    .calc_max_freq = kdx8_calc_max_freq,
    .calc_max_width = kdx8_calc_max_width,
    .calc_supply_voltage = kdx8_calc_supply_voltage,
    .read_active = read_active,
    .read_default = read_default,
    .write_active = write_active,
    .write_default = write_default,
    .write_active_unchecked = write_active_unchecked,
    .write_default_unchecked = write_default_unchecked,
    .get_settings = get_settings,
    .set_settings = set_settings,
    .read_identification = read_identification,
    .get_versions = get_versions,
    .get_errors = get_errors,
    .reset_default_tcp = reset_default_tcp,
};

}  // namespace vantorlib::gen1
