#ifndef DEVICEERROR_H
#define DEVICEERROR_H

#include <QString>
#include <QtGlobal>

// One entry of the controller's error queue, named from the catalogue.
struct DeviceError
{
    qint16 code = 0;
    QString name;
    QString text;
};

#endif // DEVICEERROR_H
