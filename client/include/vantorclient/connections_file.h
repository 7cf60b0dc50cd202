#ifndef CONNECTIONS_FILE_H
#define CONNECTIONS_FILE_H

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// One saved connection: a name and a dotted IPv4 address, each NUL-padded
// to its field.  A text as long as its field has no terminator.
struct Device_t
{
    char name[32];
    char ip[16];
};

using DeviceList = std::vector<Device_t>;

namespace connections {

// The fields read up to their terminator or their end, whichever comes first.
QString nameOf(const Device_t &device);
QString addressOf(const Device_t &device);

// Each text is cut to its field in UTF-8 on a character boundary, so that a
// cut never leaves half a character behind.
Device_t makeDevice(const QString &name, const QString &address);

// "name: address", and back.  The split is at the last colon, so names may
// hold colons; a text without one is an address only.
QString connectionText(const Device_t &device);
QString nameOfConnectionText(const QString &text);
QString addressOfConnectionText(const QString &text);
Device_t deviceFromConnectionText(const QString &text);

// Four decimal numbers of 0 to 255 with at most three digits, separated by
// points: what an address field may hold before it is saved or sent.
bool isDottedAddress(const QString &text);
// Such an address without leading zeros, which an input mask leaves and
// which the system's host lookup would read as octal (077 as 63); any other
// text unchanged.
QString canonicalAddress(const QString &text);

// The connections file: a JSON array of {"name", "ip"} objects.  Reading
// takes every element (no limit); false with no entries when the file cannot
// be read or its top level is not an array, so that a caller can tell a
// broken file from an empty one and leave it alone.
bool parseConnections(const QByteArray &text, DeviceList *entries);
bool readConnectionsFile(const QString &path, DeviceList *entries);

QByteArray connectionsText(const DeviceList &entries);
// Atomic: the old file stays whole unless the new one was written in full.
// False with *error = the system's description of the failure.
bool writeConnectionsFile(const QString &path, const DeviceList &entries, QString *error);

// Every program that changes the connections file holds this from its read
// to its write: an exclusive flock on a lock file beside it ("<file>.lock"),
// so that no writer in any process replaces the file with a picture of it
// that misses another writer's change.  Waits until the lock is free.
class FileLock
{
public:
    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool held() const { return descriptor >= 0; }
    // The system's description of why the lock could not be taken.
    const QString &failure() const { return reason; }

private:
    int descriptor = -1;
    QString reason;
};

// One edit of the list, matched by value when it is applied, so that it
// lands on the file as it is now, whatever other programs did to it
// meanwhile: an edited or deleted entry that is gone already is left gone
// (an edit then adds its new entry), and an added one is appended.
struct Change
{
    enum class Kind { Add, Replace, Remove };

    Kind kind;
    Device_t before; // Replace, Remove
    Device_t after;  // Add, Replace
};
using ChangeList = std::vector<Change>;

void applyChanges(const ChangeList &changes, DeviceList *entries);

enum class ChangeResult { Written, Unreadable, Unwritable };

// Under the file's lock: reads the file, lets change edit the entries and
// writes them back atomically; *entries then holds what was written.
// Nothing is written when the file cannot be read, and *error says why the
// lock or the write failed.
ChangeResult changeConnectionsFile(const QString &path, const std::function<void(DeviceList *)> &change,
                                   DeviceList *entries, QString *error);

} // namespace connections

#endif // CONNECTIONS_FILE_H
