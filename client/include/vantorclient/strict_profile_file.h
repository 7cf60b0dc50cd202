#ifndef STRICT_PROFILE_FILE_H
#define STRICT_PROFILE_FILE_H

// The settings profiles read as a program that writes them straight into a
// controller must read them: a file is taken only when it is a profile,
// every value as it stands in the file.  The lenient readers beside it
// (profile_file.h) stay for the desktop program, whose user sees what was
// loaded before anything is programmed.

#include "vantorclient/profile_file.h"

namespace profile {

// Profiles are a few hundred bytes; a file beyond this is refused before it
// is read whole.
constexpr qint64 kMostProfileBytes = 4 * 1024 * 1024;

// Fills config from a JSON profile only when the text is an array of the two
// outputs, each an object with all eight keys, each a number that its field
// holds exactly: whole where the field is whole, not negative, within the
// field's bits, and a mode (0 to 3), trigger source (0 to 2) or edge (0, 1)
// that has a meaning.  Keys beyond the eight are ignored.  False, with
// *problem naming the output, the key and what is wrong, otherwise; config
// is then left alone.
bool parseStrictJsonProfile(const QByteArray &text, DeviceConfig *config, QString *problem);

// The same for the bytes of a ".str" profile: the file must be as long as
// the older software's layout, and its currents finite numbers and its
// trigger sources ones a controller has.
bool decodeStrictLegacyProfile(const QByteArray &bytes, DeviceConfig *config, QString *problem);

} // namespace profile

#endif // STRICT_PROFILE_FILE_H
