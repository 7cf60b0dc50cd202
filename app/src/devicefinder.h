#ifndef DEVICEFINDER_H
#define DEVICEFINDER_H

#include <QObject>
#include <QString>
#include <QStringList>

// Worker that runs in a thread of its own, so that the network search never
// blocks the window; results travel back as queued signals.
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

public slots:
    void findDevices();
};

#endif // DEVICEFINDER_H
