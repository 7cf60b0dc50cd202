#ifndef CONNECTIONS_FILE_H
#define CONNECTIONS_FILE_H

#include <QByteArray>
#include <QString>

#include <vector>

// One saved connection: a name and a dotted IPv4 address, each NUL-padded
// to its field.  A text as long as its field has no terminator.
struct Device_t
{
    char name[32];
    char ip[16];
};

using DeviceList = std::vector<Device_t>;

namespace connections {

// The fields read up to their terminator or their end, whichever comes first.
QString nameOf(const Device_t &device);
QString addressOf(const Device_t &device);

// Each text is cut to its field in UTF-8 on a character boundary, so that a
// cut never leaves half a character behind.
Device_t makeDevice(const QString &name, const QString &address);

// "name: address", and back.  The split is at the last colon, so names may
// hold colons; a text without one is an address only.
QString connectionText(const Device_t &device);
QString nameOfConnectionText(const QString &text);
QString addressOfConnectionText(const QString &text);
Device_t deviceFromConnectionText(const QString &text);

// Four decimal numbers of 0 to 255 with at most three digits, separated by
// points: what an address field may hold before it is saved or sent.
bool isDottedAddress(const QString &text);
// Such an address without leading zeros, which an input mask leaves and
// which the system's host lookup would read as octal (077 as 63); any other
// text unchanged.
QString canonicalAddress(const QString &text);

// The connections file: a JSON array of {"name", "ip"} objects.  Reading
// takes every element (no limit); false with no entries when the file cannot
// be read or its top level is not an array, so that a caller can tell a
// broken file from an empty one and leave it alone.
bool parseConnections(const QByteArray &text, DeviceList *entries);
bool readConnectionsFile(const QString &path, DeviceList *entries);

QByteArray connectionsText(const DeviceList &entries);
// Atomic: the old file stays whole unless the new one was written in full.
// False with *error = the system's description of the failure.
bool writeConnectionsFile(const QString &path, const DeviceList &entries, QString *error);

} // namespace connections

#endif // CONNECTIONS_FILE_H
