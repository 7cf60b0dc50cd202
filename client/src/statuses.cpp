/*
 * Turns a status code into a name or a sentence, and tells whether it reports a missing light
 * head. One code is answered from constants here; the others go to the api_ lookups, whose fixed
 * buffers catalogueEntry turns into trimmed strings.
 */
#include "vantorclient/statuses.h"

#include "kdx8.h"
#include "tkcmdset.h"
#include "vantorlib.h"

namespace controller {
namespace {

// vantorlib's code that the catalogues have no row for.
constexpr uint16_t kNotOnFirstGeneration = API_NOT_ON_FIRST_GENERATION;
constexpr char kNotOnFirstGenerationName[] = "API_NOT_ON_FIRST_GENERATION";
constexpr char kNotOnFirstGenerationText[] = "The operation is not available on a first-generation controller.";

constexpr uint16_t kNameSize = 64;
constexpr uint16_t kTextSize = 256;

using Lookup = uint16_t (*)(uint16_t code, char *buffer, uint16_t length);

// The lookup may fill one byte less than the buffer, so the text stays
// terminated.
std::string catalogueEntry(Lookup lookup, uint16_t code, uint16_t size)
{
    // Starts as zeros, so a lookup that writes nothing gives an empty string.
    std::string entry(size, '\0');
    lookup(code, &entry[0], static_cast<uint16_t>(size - 1));
    // Relies on the byte kept from the lookup: without a zero to find, resize would be handed npos
    // and throw.
    entry.resize(entry.find('\0'));
    // For an entry of spaces alone find_last_not_of gives npos, and npos + 1 is 0, so all of it is
    // erased.
    entry.erase(entry.find_last_not_of(' ') + 1);
    return entry;
}

} // namespace

std::string statusName(uint16_t code)
{
    if (code == kNotOnFirstGeneration)
        return kNotOnFirstGenerationName;
    return catalogueEntry(api_get_error_name, code, kNameSize);
}

std::string statusText(uint16_t code)
{
    if (code == kNotOnFirstGeneration)
        return kNotOnFirstGenerationText;
    return catalogueEntry(api_get_error_text, code, kTextSize);
}

bool isNoLightHead(uint16_t code)
{
    // Codes from separate sets stand for the same condition, so callers need not know which part
    // reported it.
    return code == TKLIGHT_NOT_PRESENT_ERR || code == IO1WIRE_NOT_PRESENT_ERR || code == KDX8_CTL_NO_LIGHTHEAD_ERR;
}

} // namespace controller
