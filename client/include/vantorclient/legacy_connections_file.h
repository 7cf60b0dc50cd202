#ifndef LEGACY_CONNECTIONS_FILE_H
#define LEGACY_CONNECTIONS_FILE_H

#include "vantorclient/connections_file.h"

#include <QByteArray>
#include <QStringList>

// The connection files ("tcpdata.bin") of the older first-generation
// software: a 110-byte header, then entries of a name, ":::", an address,
// further bytes, a byte 6 and five more bytes.
namespace connections {

constexpr int kLegacyFileMaxSize = 1023;
constexpr int kLegacyEntriesPerFile = 64;

// The entries of one file's bytes, at most max.  Nothing is read past the
// end of data, whatever it holds.
DeviceList parseLegacyConnections(const QByteArray &data, int max = kLegacyEntriesPerFile);

// False, with no entries, for a file that is missing, unreadable or larger
// than the older software ever wrote.
bool readLegacyConnectionsFile(const QString &path, DeviceList *entries);

// Every readable file in order, merged by address: a later name replaces an
// earlier one for the same address.  At most max entries.
DeviceList importLegacyConnections(const QStringList &paths, int max);

} // namespace connections

#endif // LEGACY_CONNECTIONS_FILE_H
