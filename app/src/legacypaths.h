#ifndef LEGACYPATHS_H
#define LEGACYPATHS_H

#include <QStringList>

// Where the older first-generation software may have left its connection
// files, in the order they are imported; only candidates that exist.
QStringList legacyConnectionFiles();

#endif // LEGACYPATHS_H
