#include "jsonloader.h"

#include "profile_file.h"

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

bool JsonLoader::writeConnections(const QString &path, const DeviceList &entries)
{
    QString reason;
    if (connections::writeConnectionsFile(path, entries, &reason))
        return true;
    emit error(tr("Error '%1' saving file").arg(reason));
    return false;
}

void JsonLoader::setDeviceToAdd(const Device_t &device)
{
    deviceToAdd = std::make_unique<Device_t>(device);
}

QString JsonLoader::locateConnectionsFile()
{
    return QStandardPaths::locate(QStandardPaths::AppLocalDataLocation, kConnectionsFileName);
}

QString JsonLoader::newConnectionsFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + kConnectionsFileName;
}

QMutex &JsonLoader::connectionsFileLock()
{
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
    if (!readConnections(path, &entries)) {
        emit error(tr("Invalid JSON file read"));
        return;
    }
    entries.push_back(*deviceToAdd);
    if (writeConnections(path, entries))
        emit saveComplete();
}
