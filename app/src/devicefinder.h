#ifndef DEVICEFINDER_H
#define DEVICEFINDER_H

#include <QObject>
#include <QString>
#include <QStringList>

// Worker that runs in a thread of its own, so that neither the network
// search nor the file reading blocks the window; results travel back as
// queued signals.
class DeviceFinder : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Dotted text of an address as discovery returns it: the octets lie in
    // memory in wire order, first octet first.
    static QString addressText(quint32 address);

signals:
    void error(QString err);
    void finished(QStringList devices);
    void devicesLoaded(QStringList saved, bool imported);

public slots:
    void findDevices();
    // The saved connections, or on a first start the older software's,
    // which then become the connections file.  Ends with finished, so that
    // its thread ends too.
    void loadDevices();
};

#endif // DEVICEFINDER_H
