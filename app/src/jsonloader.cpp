/*
 * Loads and saves settings profiles and changes the saved connections file, reporting by signals.
 * Changes to the connections go through one private helper, which sends the error signal itself
 * and expects the process-wide mutex to be held. To add a connection, setDeviceToAdd has to come
 * before addConnection, which also needs the file to exist already.
 */
#include "jsonloader.h"

#include "vantorclient/profile_file.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {

const QString kConnectionsFileName = QStringLiteral("connections.json");

} // namespace

JsonLoader::~JsonLoader() = default;

void JsonLoader::loadFile(QString filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        emit error(tr("Unable to open file"));
        return;
    }
    DeviceConfig config{};
    QString parseError;
    // The config goes out only after a full parse, so each load ends in exactly one signal, error
    // or parseComplete.
    if (!profile::parseJsonProfile(file.readAll(), &config, &parseError)) {
        emit error(parseError);
        return;
    }
    emit parseComplete(config);
}

void JsonLoader::saveProfile(const QString &path, const DeviceConfig &config)
{
    QString failure;
    if (!profile::saveJsonProfile(path, config, &failure)) {
        emit error(failure);
        return;
    }
    emit saveComplete();
}

bool JsonLoader::readConnections(const QString &path, DeviceList *entries)
{
    return connections::readConnectionsFile(path, entries);
}

bool JsonLoader::changeConnections(const QString &path, const connections::ChangeList &changes, DeviceList *entries)
{
    // Locked here and not in the helper, because addConnection calls that helper with the mutex
    // already held and a plain QMutex locked twice by one thread deadlocks.
    QMutexLocker locker(&connectionsFileLock());
    return changeConnectionsFile(
        path, [&changes](DeviceList *found) { connections::applyChanges(changes, found); }, entries);
}

bool JsonLoader::changeConnectionsFile(const QString &path, const std::function<void(DeviceList *)> &change,
                                       DeviceList *entries)
{
    QString reason;
    // The qualified name calls the library function, not this method. Only the unwritable case
    // leaves the switch, to report the reason below.
    switch (connections::changeConnectionsFile(path, change, entries, &reason)) {
    case connections::ChangeResult::Written:
        return true;
    case connections::ChangeResult::Unreadable:
        emit error(tr("Invalid JSON file read"));
        return false;
    case connections::ChangeResult::Unwritable:
        break;
    }
    emit error(tr("Error '%1' saving file").arg(reason));
    return false;
}

void JsonLoader::setDeviceToAdd(const Device_t &device)
{
    // Replaces a device set earlier. addConnection does not clear it, so running that twice
    // appends the device twice.
    deviceToAdd = std::make_unique<Device_t>(device);
}

QString JsonLoader::locateConnectionsFile()
{
    // Searches the user's own folder first and then any shared ones, so the result can differ from
    // newConnectionsFilePath.
    return QStandardPaths::locate(QStandardPaths::AppLocalDataLocation, kConnectionsFileName);
}

QString JsonLoader::newConnectionsFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // mkpath also succeeds when the folder is already there, so this can run on each call.
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + kConnectionsFileName;
}

QMutex &JsonLoader::connectionsFileLock()
{
    // Created on first use, which C++ makes thread-safe, and shared by all loaders.
    static QMutex lock;
    return lock;
}

void JsonLoader::addConnection()
{
    QMutexLocker locker(&connectionsFileLock());
    const QString path = locateConnectionsFile();
    if (path.isEmpty()) {
        emit error(tr("Unable to locate connections file"));
        return;
    }
    if (!deviceToAdd) {
        emit error(tr("Device to add was not set"));
        return;
    }
    DeviceList entries;
    const Device_t added = *deviceToAdd;
    // Appends to the list just read from the file. On failure the helper has already sent error,
    // so only success is signalled here.
    if (changeConnectionsFile(
            path, [&added](DeviceList *found) { found->push_back(added); }, &entries))
        emit saveComplete();
}
