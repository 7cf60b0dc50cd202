// One output's configuration on either generation: the argument checks, the
// read-back before a checked write and the rollback after a refused one.
// What is sent is the port's driver's.
#include <tkcmdset.h>

#include "driver.h"
#include "outputs.h"
#include "pump.h"

namespace vantorlib {

namespace {

// Long enough for the controller to settle after a refused write before the
// previous configuration goes back.
constexpr uint32_t kRollbackDelayMs = 2000;

// The bits a write may name; a value with neither of them is refused by check_write_arguments.
constexpr uint8_t kConfigBits = API_CONFIG_DEFAULT | API_CONFIG_ACTIVE;

// which is API_CONFIG_ACTIVE or API_CONFIG_DEFAULT.
auto reader(const Driver& driver, uint8_t which) {
  // Compares the whole value, so which must be a single bit here: both bits together would pick
  // read_default.
  return which == API_CONFIG_ACTIVE ? driver.read_active : driver.read_default;
}

// Output n lands in pair[n - 1]. The first failed read ends the loop, so pair is complete only
// when 0 comes back.
uint16_t read_pair(const Driver& driver, uint8_t port, uint8_t which, ChannelConfig pair[2]) {
  const auto read = reader(driver, which);
  for (uint8_t output = 1; output <= 2; ++output) {
    const uint16_t status = read(port, output, &pair[output - 1]);
    if (status != 0) return status;
  }
  return 0;
}

// write_active takes both outputs' configurations, so both are read first and only this output's
// is replaced. A failed read ends the call before anything is written, while there is still
// nothing to undo.
uint16_t checked_active_write(const Driver& driver, uint8_t port, uint8_t output, uint8_t which,
                              const ChannelConfig& config) {
  ChannelConfig pair[2] = {};
  const uint16_t read_status = read_pair(driver, port, API_CONFIG_ACTIVE, pair);
  if (read_status != 0) return read_status;
  // Must be copied before the next line overwrites it: the rollback has no other source.
  const ChannelConfig previous = pair[output - 1];
  pair[output - 1] = config;
  const uint16_t status = driver.write_active(port, output, which, pair);
  if (status == 0) return 0;
  pump_delay(kRollbackDelayMs);
  pair[output - 1] = previous;
  // The status of the rollback is dropped, so the caller learns why its own configuration was
  // refused.
  driver.write_active(port, output, which, pair);
  return status;
}

// The default configuration gets the same read-back but no delay and no rollback: a refused write
// is only reported.
uint16_t checked_default_write(const Driver& driver, uint8_t port, uint8_t output,
                               const ChannelConfig& config) {
  ChannelConfig pair[2] = {};
  const uint16_t read_status = read_pair(driver, port, API_CONFIG_DEFAULT, pair);
  if (read_status != 0) return read_status;
  pair[output - 1] = config;
  return driver.write_default(port, output, pair);
}

// With both bits set the default is written first. If that fails the active one is not touched; if
// the active write then fails, the default write has already been made.
uint16_t unchecked_write(const Driver& driver, uint8_t port, uint8_t output, uint8_t which,
                         const ChannelConfig& config) {
  if (which & API_CONFIG_DEFAULT) {
    const uint16_t status = driver.write_default_unchecked(port, output, config);
    if (status != 0) return status;
  }
  if (which & API_CONFIG_ACTIVE) return driver.write_active_unchecked(port, output, config);
  return 0;
}

uint16_t check_write_arguments(uint8_t output, uint8_t which, const ChannelConfig* record) {
  if (!valid_output(output)) return API_INVALID_CHAN_ERR;
  if ((which & kConfigBits) == 0) return API_INVALID_CONFIG_TYPE_ERR;
  if (record == nullptr) return TKCMDSET_INVALID_PARAM_ERR;
  return 0;
}

}  // namespace

}  // namespace vantorlib

extern "C" {

VANTORLIB_API uint16_t api_get_channel_config(uint8_t port, uint8_t output, uint8_t which,
                                              ChannelConfig* record) {
  using namespace vantorlib;
  if (!valid_output(output)) return API_INVALID_CHAN_ERR;
  // Reading needs exactly one of the two values, while a write also accepts both bits together.
  if (which != API_CONFIG_DEFAULT && which != API_CONFIG_ACTIVE) return API_INVALID_CONFIG_TYPE_ERR;
  if (record == nullptr) return TKCMDSET_INVALID_PARAM_ERR;
  return reader(driver_for(port), which)(port, output, record);
}

VANTORLIB_API uint16_t api_set_channel_config(uint8_t port, uint8_t output, uint8_t which,
                                              const ChannelConfig* record) {
  using namespace vantorlib;
  const uint16_t invalid = check_write_arguments(output, which, record);
  if (invalid != 0) return invalid;
  const Driver& driver = driver_for(port);
  // The active bit decides the path even when the default bit is set as well; which goes along so
  // that the driver sees both.
  if (which & API_CONFIG_ACTIVE) return checked_active_write(driver, port, output, which, *record);
  return checked_default_write(driver, port, output, *record);
}

VANTORLIB_API uint16_t api_set_channel_config_nochecks(uint8_t port, uint8_t output, uint8_t which,
                                                       const ChannelConfig* record) {
  using namespace vantorlib;
  const uint16_t invalid = check_write_arguments(output, which, record);
  if (invalid != 0) return invalid;
  return unchecked_write(driver_for(port), port, output, which, *record);
}

}  // extern "C"
