/*
 * Does the slow lookups of a connection list and reports them by signals. A network search ends in
 * either error or finished; loading the saved connections sends devicesLoaded and then finished
 * with an empty list. Loading keeps the file lookup, the import and the first write under one pair
 * of locks, so no other holder of them sees a half-done import.
 */
#include "devicefinder.h"

#include "jsonloader.h"
#include "vantorclient/legacy_connections_file.h"
#include "legacypaths.h"
#include "vantorlib.h"

#include <QMutexLocker>

#include <cstring>

QString DeviceFinder::addressText(quint32 address)
{
    unsigned char octets[4];
    std::memcpy(octets, &address, sizeof octets);
    return QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
}

void DeviceFinder::findDevices()
{
    constexpr int kMaxAddresses = 32;
    uint32_t addresses[kMaxAddresses] = {};
    uint16_t count = 0;
    const uint16_t status = api_get_vantor_addrs(addresses, kMaxAddresses, &count);
    if (status != 0) {
        // Shown as a signed number, so a status of 0xFFFF reads "Error -1".
        emit error(tr("Error %1").arg(static_cast<qint16>(status)));
        return;
    }
    QStringList devices;
    // The second bound keeps the loop inside the array should the reported count exceed 32.
    for (int i = 0; i < count && i < kMaxAddresses; ++i)
        devices << addressText(addresses[i]);
    emit finished(devices);
}

namespace {

constexpr int kSavedConnectionsShown = 64;
constexpr int kImportedConnectionsMax = 128;

QStringList connectionTexts(const DeviceList &entries, int max)
{
    QStringList texts;
    for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(max); ++i)
        texts << connections::connectionText(entries[i]);
    return texts;
}

} // namespace

void DeviceFinder::loadDevices()
{
    QStringList texts;
    bool imported = false;
    {
        // Another program starting at the same time may be importing too:
        // whichever comes second finds the file the first one wrote.
        QMutexLocker locker(&JsonLoader::connectionsFileLock());
        const connections::FileLock fileLock(JsonLoader::newConnectionsFilePath());
        // Looked up only once both locks are held; an earlier answer could miss a file written
        // meanwhile and import over it.
        const QString path = JsonLoader::locateConnectionsFile();
        DeviceList entries;
        if (!path.isEmpty()) {
            // A file that exists is kept even when reading it fails, as the import runs only where
            // none was found.
            connections::readConnectionsFile(path, &entries);
            texts = connectionTexts(entries, kSavedConnectionsShown);
        } else {
            entries = connections::importLegacyConnections(legacyConnectionFiles(), kImportedConnectionsMax);
            texts = connectionTexts(entries, kImportedConnectionsMax);
            // Written even when empty, so that the next start does not import
            // again.  A failure shows itself at the first save.
            QString ignored;
            connections::writeConnectionsFile(JsonLoader::newConnectionsFilePath(), entries, &ignored);
            imported = true;
        }
    }
    // Sent after the block has released both locks, so a receiver may take them itself.
    emit devicesLoaded(texts, imported);
    emit finished(QStringList());
}
