// The older software kept "tcpdata.bin" in its program folder, in the
// per-user store that the system redirects program-folder writes to, and in
// its per-user configuration folder.  Here the program folder is its place
// under /opt, and the per-user folders are looked for in the generic
// configuration locations ($XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS).
#include "legacypaths.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kFileName = QStringLiteral("tcpdata.bin");

QString configFolder(const QString &name)
{
    return QStandardPaths::locate(QStandardPaths::GenericConfigLocation, name, QStandardPaths::LocateDirectory);
}

} // namespace

QStringList legacyConnectionFiles()
{
    QStringList candidates;
    const QString programFile = QStringLiteral("/opt/Orvanel/Vantor58/") + kFileName;
    if (QFileInfo::exists(programFile))
        candidates << programFile;
    const QString virtualStore = configFolder(QStringLiteral("VirtualStore"));
    if (!virtualStore.isEmpty())
        candidates << virtualStore + QStringLiteral("/Program Files (x86)/Orvanel/Vantor58/") + kFileName;
    const QString maker = configFolder(QStringLiteral("Orvanel"));
    if (!maker.isEmpty())
        candidates << maker + QStringLiteral("/Vantor 58E Configuration/") + kFileName;
    return candidates;
}
