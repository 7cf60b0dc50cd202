#ifndef JSONLOADER_H
#define JSONLOADER_H

#include "vantorclient/connections_file.h"
#include "vantorclient/profile_file.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QMutex;

// Reads and writes the program's JSON files: settings profiles for the
// window, in the GUI thread, and the saved connections, also as the worker
// of a save in a thread of its own.  Results and failures go out as signals.
class JsonLoader : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~JsonLoader() override;

    void saveProfile(const QString &path, const DeviceConfig &config);

    // Every entry of the connections file; false when it cannot be read or
    // is not a JSON array.
    bool readConnections(const QString &path, DeviceList *entries);
    // Applies the changes to the file as it is now, under its lock; false
    // with the failure sent to error when nothing was written.  *entries
    // then holds what the file holds.
    bool changeConnections(const QString &path, const connections::ChangeList &changes, DeviceList *entries);

    // The loader keeps its own copy, so the thread that runs addConnection
    // never reads memory another thread frees.
    void setDeviceToAdd(const Device_t &device);

    // The connections file where it exists, else an empty text.
    static QString locateConnectionsFile();
    // Where the file is created: the per-user application data folder,
    // made first when missing.
    static QString newConnectionsFilePath();
    // Every reader-then-writer of the connections file in this process
    // holds this for the whole of its read and write, besides the file's
    // own lock that keeps other processes out.
    static QMutex &connectionsFileLock();

signals:
    void error(QString err);
    void parseComplete(DeviceConfig result);
    void saveComplete();

public slots:
    void loadFile(QString filename);
    void addConnection();

private:
    // The caller holds connectionsFileLock.
    bool changeConnectionsFile(const QString &path, const std::function<void(DeviceList *)> &change,
                               DeviceList *entries);

    std::unique_ptr<Device_t> deviceToAdd;
};

Q_DECLARE_METATYPE(Device_t)

#endif // JSONLOADER_H
