#ifndef VANTORCLIENT_FIRMWARE_REVISION_H
#define VANTORCLIENT_FIRMWARE_REVISION_H

// The firmware version text (api_get_vantor_version) is the firmware's part
// number, a point and a revision of up to three digits.  The revision
// decides whether new device settings take effect at once.

namespace controller {

// The revision in a NUL-terminated firmware version text; 0 for any text
// that is not the part number followed by at least one digit.
int firmwareRevision(const char *versionText);

// Whether a controller reads device settings (api_set_configuration) only
// when it is next powered up: always on the first generation, and on the
// second from the revision after 10, which keeps them where the running
// firmware does not look.
bool deviceSettingsNeedPowerCycle(int generation, int firmwareRevision);

} // namespace controller

#endif // VANTORCLIENT_FIRMWARE_REVISION_H
