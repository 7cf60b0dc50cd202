/*
 * Extracts the revision from a firmware version text and decides, with the generation, whether
 * changed device settings wait for a power cycle.
 */
#include "vantorclient/firmware_revision.h"

#include "vantorclient/controller_model.h"

#include <cstring>

namespace controller {
namespace {

constexpr char kFirmwarePartNumber[] = "6300-000917-004.";
constexpr int kMostRevisionDigits = 3;
constexpr int kLastRevisionReadingSettingsLive = 10;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int firmwareRevision(const char *versionText)
{
    // Leaves out the terminator that sizeof counts, so that strncmp compares the prefix alone.
    const size_t prefix = sizeof kFirmwarePartNumber - 1;
    if (std::strncmp(versionText, kFirmwarePartNumber, prefix) != 0)
        return 0;
    const char *digits = versionText + prefix;
    int revision = 0;
    // "6300-000917-004.12" gives 12; without a digit the result stays 0, the same as for another
    // part number.
    for (int i = 0; i < kMostRevisionDigits && isDigit(digits[i]); ++i)
        revision = revision * 10 + (digits[i] - '0');
    return revision;
}

bool deviceSettingsNeedPowerCycle(int generation, int firmwareRevision)
{
    return generation == kFirstGeneration || firmwareRevision > kLastRevisionReadingSettingsLive;
}

} // namespace controller
