#ifndef VANTORCLIENT_CHANNEL_WRITE_H
#define VANTORCLIENT_CHANNEL_WRITE_H

// Writing an output's settings as active and, where asked, as the stored
// default that the controller starts with.

#include "vantorclient/controller_model.h"
#include "vantorlib.h"

#include <cstdint>

namespace controller {

// The second generation stores active and default settings in one write.
// The first keeps its default in a block of its own and takes a second
// write, made only after the active one succeeded, so that a refused record
// never becomes the default.  write(which) makes one api_set_channel_config
// call with those storage flags (API_CONFIG_ACTIVE, API_CONFIG_DEFAULT) and
// returns its status; the result is the first failure, or 0.
template <class Write>
uint16_t writeChannelStorages(int generation, bool storeDefault, Write &&write)
{
    if (generation == kSecondGeneration)
        return write(static_cast<uint8_t>(storeDefault ? API_CONFIG_ACTIVE | API_CONFIG_DEFAULT : API_CONFIG_ACTIVE));
    const uint16_t status = write(static_cast<uint8_t>(API_CONFIG_ACTIVE));
    if (status != 0 || !storeDefault)
        return status;
    return write(static_cast<uint8_t>(API_CONFIG_DEFAULT));
}

} // namespace controller

#endif // VANTORCLIENT_CHANNEL_WRITE_H
