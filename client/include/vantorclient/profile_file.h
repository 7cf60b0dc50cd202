#ifndef PROFILE_FILE_H
#define PROFILE_FILE_H

// The settings profiles of both outputs, as files: the JSON profile this
// program writes and the fixed-layout ".str" profile of the older
// first-generation software.  Plain functions on bytes and paths, with no
// widgets, so that every program that reads a profile reads it the same way.

#include "vantorlib.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

// The settings of both outputs, output 1 first: what a settings profile holds.
struct DeviceConfig
{
    ChannelConfig channel[2];
};
// Profiles travel in queued signals and test tables.
Q_DECLARE_METATYPE(DeviceConfig)

namespace profile {

// How much of a ".str" file the older software's layout covers.
constexpr int kLegacyProfileSize = 714;

// The trigger sources a controller has: 0 none, 1 and 2 its inputs.
constexpr uint8_t kHighestTriggerSource = 2;

// Fills config from a JSON profile.  Missing keys, values of another type and
// integers with a fraction read as 0; only the first two elements of a
// top-level array count.  Values no output can hold are made safe (see
// sanitised()).  False, with *error set to the parser's message, when the text
// is not JSON; config is then left alone.
bool parseJsonProfile(const QByteArray &text, DeviceConfig *config, QString *error);

// The indented JSON text of both outputs: two objects with all eight keys.
QByteArray jsonProfileText(const DeviceConfig &config);

// Replaces path atomically with the JSON profile of config: a failed write
// leaves any previous file whole.  False, with *error set to "Unable to open
// file for writing", when the file cannot be written.
bool saveJsonProfile(const QString &path, const DeviceConfig &config, QString *error);

// A ".str" name, in any letter case, is a legacy profile; any other name a
// JSON one.
bool isLegacyProfile(const QString &path);

// Decodes the two output records from the first bytes of a ".str" file; a
// shorter file reads as if padded with zero bytes.
DeviceConfig decodeLegacyProfile(const QByteArray &head);
// The same records as the bytes hold them, before they are made safe.
DeviceConfig decodeLegacyProfileAsStored(const QByteArray &head);

// Reads a ".str" profile; false when the file cannot be opened.
bool readLegacyProfile(const QString &path, ChannelConfig *output1, ChannelConfig *output2);

// A record safe to show and to program: a current that is not a finite float
// becomes 0 and one beyond the float range is held at its edge; a trigger
// source no controller has becomes "none".
ChannelConfig sanitised(ChannelConfig record);

} // namespace profile

#endif // PROFILE_FILE_H
