#ifndef ATOMIC_FILE_H
#define ATOMIC_FILE_H

#include <QByteArray>
#include <QString>

// Replaces path with bytes so that a reader sees either the old file whole or
// the new one whole, whatever happens in between (a crash, a full disk).
// False when the new content could not be written completely; the old file is
// then untouched, and *reason, when given, holds the system's description of
// the failure.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

#endif // ATOMIC_FILE_H
