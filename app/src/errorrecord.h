#ifndef ERRORRECORD_H
#define ERRORRECORD_H

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// One failure the window reported, kept for the error list.  Reports that do
// not come from a status code carry code 0 and an empty name.
struct ErrorRecord
{
    quint16 code = 0;
    QString source;
    QString name;
    QString text;
    QDateTime time;
};

#endif // ERRORRECORD_H
