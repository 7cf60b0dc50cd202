#include "channel_write.h"

namespace vantorctl {

uint16_t write_channel(const Controller& c, uint8_t output, const ChannelConfig& config,
                       bool store_default, std::string* step) {
  const std::string where = " of output " + std::to_string(output);
  uint8_t which = API_CONFIG_ACTIVE;
  if (store_default && !c.first_generation()) which |= API_CONFIG_DEFAULT;
  *step =
      (which & API_CONFIG_DEFAULT ? "writing and storing the settings" : "writing the settings") +
      where;
  uint16_t status = api_set_channel_config(c.port(), output, which, &config);
  if (status != 0 || !store_default || !c.first_generation()) return status;
  // The first generation keeps its default in a block of its own.
  *step = "storing the default settings" + where;
  return api_set_channel_config(c.port(), output, API_CONFIG_DEFAULT, &config);
}

}  // namespace vantorctl
