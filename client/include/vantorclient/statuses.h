#ifndef VANTORCLIENT_STATUSES_H
#define VANTORCLIENT_STATUSES_H

// The status codes vantorlib returns, as a client shows and sorts them.

#include <cstdint>
#include <string>

namespace controller {

// The catalogue's name ("TKLIGHT_NOT_PRESENT_ERR") and sentence of a code,
// without the blanks that pad a short catalogue entry.  vantorlib's own
// refusal of a first-generation port has no catalogue row; its header names
// it, and so do these.
std::string statusName(uint16_t code);
std::string statusText(uint16_t code);

// The answers of an output that has no light head: an empty output, not a
// fault.
bool isNoLightHead(uint16_t code);

} // namespace controller

#endif // VANTORCLIENT_STATUSES_H
