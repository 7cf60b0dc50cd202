// Measurements, diagnostics and the software trigger: thin routes to the
// port's driver after a check of the output.
#include <tkcmdset.h>

#include "driver.h"
#include "outputs.h"
#include "vantorlib.h"

namespace {

constexpr uint8_t kNoVoltageChannel = 255;
constexpr uint16_t kDriveCurrentSpecial = 96;

}  // namespace

extern "C" {

// Only channel 255 is refused here, before the null check; every other channel number goes to the
// driver unchanged, and the driver's status is returned as it is.
VANTORLIB_API uint16_t api_measure_voltage(uint8_t port, uint8_t channel, uint32_t* value) {
  if (channel == kNoVoltageChannel) return API_INVALID_CHAN_ERR;
  if (value == nullptr) return TKCMDSET_INVALID_PARAM_ERR;
  return vantorlib::driver_for(port).get_volts(port, channel, value);
}

VANTORLIB_API uint16_t api_measure_drive_current(uint8_t port, uint8_t output, uint32_t* value) {
  if (!vantorlib::valid_output(output)) return API_INVALID_CHAN_ERR;
  if (value == nullptr) return TKCMDSET_INVALID_PARAM_ERR;
  // The output number travels as the special function's parameter, and the driver writes its
  // answer straight into the caller's value.
  return vantorlib::driver_for(port).special(port, kDriveCurrentSpecial, output, value);
}

VANTORLIB_API uint16_t api_run_diags(uint8_t port, uint8_t selector) {
  return vantorlib::driver_for(port).run_diags(port, selector);
}

VANTORLIB_API uint16_t api_trigger(uint8_t port, uint8_t output) {
  // A bad number gives the trigger error here, not the channel error that
  // api_measure_drive_current returns for the same check.
  if (!vantorlib::valid_output(output)) return API_INVALID_TRIG_ERR;
  return vantorlib::driver_for(port).trigger(port, output);
}

}  // extern "C"
