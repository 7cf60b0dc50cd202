#include "vantorclient/atomic_file.h"

#include <QSaveFile>

namespace {

bool failed(const QSaveFile &file, QString *reason)
{
    if (reason != nullptr)
        *reason = file.errorString();
    return false; // QSaveFile's destructor throws the partial copy away
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a file-size limit) is
    // seen here: through Qt's buffer it is lost at flush and the truncated
    // file would still be committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file, reason);
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return failed(file, reason);
        written += n;
    }
    return file.commit() || failed(file, reason);
}
