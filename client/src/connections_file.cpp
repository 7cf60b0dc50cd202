/*
 * Keeps saved devices, each a name and an address in fixed-size fields, as a JSON array on disk,
 * and edits that file under a lock. Text enters the fields through makeDevice and leaves them
 * through nameOf and addressOf, so cutting and termination are settled in one place. An edit runs
 * through changeConnectionsFile, which takes the lock, reads the file afresh, applies the caller's
 * change and replaces the file whole. The lock is held until the write is over, so programs that
 * take the same lock do not overwrite each other's edits.
 */
#include "vantorclient/connections_file.h"

#include "vantorclient/atomic_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace connections {

namespace {

QString fieldText(const char *field, size_t size)
{
    // A text as long as the field leaves no room for a terminator, so the search stops at size and
    // a missing zero means that the whole field is text.
    const void *end = std::memchr(field, '\0', size);
    const size_t length = end == nullptr ? size : static_cast<size_t>(static_cast<const char *>(end) - field);
    return QString::fromUtf8(field, static_cast<int>(length));
}

bool isContinuationByte(char byte)
{
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx: 0xBC masks to 0x80, a
    // lead byte such as 0xC3 to 0xC0.
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

template <size_t N>
void fillField(char (&field)[N], const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    int length = qMin(bytes.size(), static_cast<int>(N));
    if (length < bytes.size()) {
        // If the first byte to be dropped continues a character, the cut moves back to where that
        // character begins, so half a character is never stored.
        while (length > 0 && isContinuationByte(bytes.at(length)))
            --length;
    }
    // makeDevice passes an uninitialised Device_t, so this clears old bytes and also terminates a
    // text shorter than the field.
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), static_cast<size_t>(length));
}

QString stringValue(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

bool sameEntry(const Device_t &one, const Device_t &other)
{
    return nameOf(one) == nameOf(other) && addressOf(one) == addressOf(other);
}

// Finds the first match only: of two identical entries, one change touches just the earlier.
DeviceList::iterator find(DeviceList *entries, const Device_t &entry)
{
    return std::find_if(entries->begin(), entries->end(),
                        [&entry](const Device_t &candidate) { return sameEntry(candidate, entry); });
}

} // namespace

QString nameOf(const Device_t &device)
{
    return fieldText(device.name, sizeof device.name);
}

QString addressOf(const Device_t &device)
{
    return fieldText(device.ip, sizeof device.ip);
}

Device_t makeDevice(const QString &name, const QString &address)
{
    Device_t device;
    fillField(device.name, name);
    fillField(device.ip, address);
    return device;
}

QString connectionText(const Device_t &device)
{
    return QStringLiteral("%1: %2").arg(nameOf(device), addressOf(device));
}

QString nameOfConnectionText(const QString &text)
{
    // A name may hold colons itself, so the last one is the divider.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : text.left(colon);
}

QString addressOfConnectionText(const QString &text)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? text : text.mid(colon + 2);
}

Device_t deviceFromConnectionText(const QString &text)
{
    return makeDevice(nameOfConnectionText(text), addressOfConnectionText(text));
}

bool isDottedAddress(const QString &text)
{
    const QStringList numbers = text.split(QLatin1Char('.'));
    if (numbers.size() != 4)
        return false;
    for (const QString &number : numbers) {
        // Three digits at most keep toInt far from overflow; an empty part, as in "10..0.1", fails
        // here too.
        if (number.isEmpty() || number.size() > 3)
            return false;
        for (const QChar digit : number) {
            if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
                return false;
        }
        if (number.toInt() > 255)
            return false;
    }
    return true;
}

QString canonicalAddress(const QString &text)
{
    if (!isDottedAddress(text))
        return text;
    QStringList numbers = text.split(QLatin1Char('.'));
    // toInt reads base ten, so "010" becomes 10 and not an octal 8.
    for (QString &number : numbers)
        number = QString::number(number.toInt());
    return numbers.join(QLatin1Char('.'));
}

bool parseConnections(const QByteArray &text, DeviceList *entries)
{
    // Cleared before parsing, so a false return leaves an empty list and not the caller's old one.
    entries->clear();
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isArray())
        return false;
    const QJsonArray array = document.array();
    for (const QJsonValue &element : array) {
        // An element that is not an object converts to an empty one and still yields an entry,
        // with empty name and address.
        const QJsonObject object = element.toObject();
        entries->push_back(makeDevice(stringValue(object, "name"), stringValue(object, "ip")));
    }
    return true;
}

bool readConnectionsFile(const QString &path, DeviceList *entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        entries->clear();
        return false;
    }
    return parseConnections(file.readAll(), entries);
}

QByteArray connectionsText(const DeviceList &entries)
{
    QJsonArray array;
    for (const Device_t &device : entries)
        array.append(QJsonObject{{QStringLiteral("name"), nameOf(device)}, {QStringLiteral("ip"), addressOf(device)}});
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

bool writeConnectionsFile(const QString &path, const DeviceList &entries, QString *error)
{
    return writeFileAtomically(path, connectionsText(entries), error);
}

FileLock::FileLock(const QString &path)
{
    // The lock sits on a file of its own because a write replaces the connections file; a lock on
    // the replaced file would not hold off a program that opens the new one.
    const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
    descriptor = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    int result = -1;
    if (descriptor >= 0) {
        // flock waits for the present holder; a signal can end the wait early with EINTR, and then
        // it starts again.
        do
            result = ::flock(descriptor, LOCK_EX);
        while (result != 0 && errno == EINTR);
    }
    if (result != 0) {
        // The text is taken before close, which may change errno.
        reason = QString::fromLocal8Bit(std::strerror(errno));
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
    }
}

// Closing the descriptor is what lets the lock go.
FileLock::~FileLock()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

// Changes apply in order, each to the result of the one before. A removal whose entry is gone does
// nothing, while a replacement whose entry is gone is appended, so the edited values are kept.
void applyChanges(const ChangeList &changes, DeviceList *entries)
{
    for (const Change &change : changes) {
        if (change.kind == Change::Kind::Add) {
            entries->push_back(change.after);
            continue;
        }
        const auto found = find(entries, change.before);
        if (change.kind == Change::Kind::Remove) {
            if (found != entries->end())
                entries->erase(found);
        } else if (found != entries->end()) {
            *found = change.after;
        } else {
            entries->push_back(change.after);
        }
    }
}

ChangeResult changeConnectionsFile(const QString &path, const std::function<void(DeviceList *)> &change,
                                   DeviceList *entries, QString *error)
{
    const FileLock lock(path);
    if (!lock.held()) {
        *error = lock.failure();
        return ChangeResult::Unwritable;
    }
    // A file that cannot be opened or is no array ends here, before change is called, so it is not
    // overwritten; error stays untouched in this case.
    if (!readConnectionsFile(path, entries))
        return ChangeResult::Unreadable;
    change(entries);
    return writeConnectionsFile(path, *entries, error) ? ChangeResult::Written : ChangeResult::Unwritable;
}

} // namespace connections
