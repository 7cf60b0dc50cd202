// The second generation's driver table: linkwerk's commands, and the paths
// of the other files of this folder.
#include <cstring>

#include <tkcmdset.h>

#include "driver.h"
#include "gen2/gen2.h"
#include "sysinfo.h"

namespace vantorlib::gen2 {

namespace {

// read_identification copies kHeadIdentificationSize bytes straight out of this member, so a
// library whose field has another size must fail to compile rather than be over-read or cut short.
static_assert(sizeof(tkcmdset_lighthead_record::identification) == kHeadIdentificationSize);

// Output 1's head is definition type 0, output 2's type 2.
uint8_t lighthead_type_of(uint8_t output) { return output == 1 ? 0 : 2; }

uint16_t read_identification(uint8_t port, uint8_t output, char* field) {
  tkcmdset_lighthead_record record{};
  const uint16_t status = tkcmdset_get_lighthead_data(port, lighthead_type_of(output), &record);
  // On failure field keeps what the caller put there. No terminator is added, so a 16-character
  // identification fills it completely.
  if (status == 0) std::memcpy(field, record.identification, kHeadIdentificationSize);
  return status;
}

// The texts were read with the system information when the port opened.
uint16_t get_versions(uint8_t /*port*/, char* firmware, char* hardware, char* serial) {
  // No command is sent, so a controller that has stopped answering still yields status 0 here.
  copy_cached_versions(firmware, hardware, serial);
  return 0;
}

uint16_t get_errors(uint8_t port, uint16_t* code, uint8_t* count) {
  // api_get_errors passes its pointers on unchecked, so null is refused here before any command
  // goes out.
  if (code == nullptr || count == nullptr) return TKCMDSET_INVALID_PARAM_ERR;
  return tkcmdset_get_error(port, code, count);
}

}  // namespace

// The extern declaration in driver.h gives this const table external linkage, which driver_for()
// needs to link. Designated initialisers must keep the member order of Driver, and a function left
// out would be a null pointer that callers call without checking. Library functions stand here
// directly only where their signature matches the member's exactly.
const Driver kDriver = {
    .generation = 2,
    .one_light_head = false,
    .shutdown = tkcmdset_shutdown,
    .status = tkcmdset_status,
    .special = tkcmdset_special,
    .run_diags = tkcmdset_run_diags,
    .get_volts = tkcmdset_get_volts,
    .trigger = tkcmdset_trigger,
    .read_eemem_block = tkcmdset_read_eemem_block,
    .write_eemem_block = tkcmdset_write_eemem_block,
    .get_ip = tkcmdset_get_ip,
    .set_ip = tkcmdset_set_ip,
    .get_mac = tkcmdset_get_mac,
    .calc_led_temp = tkcmdset_calc_led_temp,
    .calc_max_current = tkcmdset_calc_max_current,
    .calc_max_freq = tkcmdset_calc_max_freq,
    .calc_max_width = tkcmdset_calc_max_width,
    .calc_supply_voltage = tkcmdset_calc_supply_voltage,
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

}  // namespace vantorlib::gen2
