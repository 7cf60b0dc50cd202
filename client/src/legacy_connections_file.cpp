/*
 * Reads the older software's binary connection lists and merges several into one list with one
 * entry per address. Entries are found by scanning for separators, digits and an end marker, so
 * damaged data ends the scan early and what was found before it is kept.
 */
#include "vantorclient/legacy_connections_file.h"

#include <QFile>
#include <QMap>
#include <QTextCodec>

namespace connections {

namespace {

constexpr int kHeaderSize = 110;
constexpr int kEntryEndMarker = 6;
constexpr int kBytesAfterMarker = 6;
const QByteArray kSeparator(":::");

bool isDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

// An address starts three bytes after a point that has a colon among its
// four bytes and a digit as its fourth.
bool startsAddress(const QByteArray &data, int point)
{
    if (point + 3 >= data.size())
        return false;
    const bool colon = data.at(point) == ':' || data.at(point + 1) == ':' || data.at(point + 2) == ':'
                       || data.at(point + 3) == ':';
    return colon && isDigit(data.at(point + 3));
}

int addressEnd(const QByteArray &data, int start)
{
    // The address runs to the next separator; with none left, it ends at the first byte that is
    // neither digit nor dot.
    const int separator = data.indexOf(kSeparator, start);
    if (separator >= 0)
        return separator;
    int end = start;
    while (end < data.size() && (isDigit(data.at(end)) || data.at(end) == '.'))
        ++end;
    return end;
}

// The older software wrote names in the system's 8-bit code page; a name
// that is not valid UTF-8 is taken as Latin-1 rather than mangled.
QString decodeName(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 ? text : QString::fromLatin1(bytes);
}

} // namespace

DeviceList parseLegacyConnections(const QByteArray &file, int max)
{
    // The terminator ends every scan that would run off the data.
    QByteArray data = file;
    data.append('\0');

    DeviceList entries;
    int position = kHeaderSize;
    while (static_cast<int>(entries.size()) < max && position < data.size()) {
        const int separator = data.indexOf(kSeparator, position);
        if (separator < 0)
            break;
        int point = separator;
        while (!startsAddress(data, point)) {
            // Bytes stepped over here become part of the name, which runs from position to the
            // final point.
            point += 3;
            if (point + 3 >= data.size())
                return entries;
        }
        const int start = point + 3;
        const int end = addressEnd(data, start);
        entries.push_back(makeDevice(decodeName(data.mid(position, point - position)),
                                     QString::fromLatin1(data.mid(start, end - start))));
        // Searched from the end of the address, so a byte 6 within the name is not taken for the
        // marker.
        const int marker = data.indexOf(static_cast<char>(kEntryEndMarker), end);
        if (marker < 0)
            break;
        // Passes the marker and the five bytes behind it to reach the next name.
        position = marker + kBytesAfterMarker;
    }
    return entries;
}

bool readLegacyConnectionsFile(const QString &path, DeviceList *entries)
{
    entries->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLegacyFileMaxSize)
        return false;
    *entries = parseLegacyConnections(file.read(kLegacyFileMaxSize + 1));
    return true;
}

DeviceList importLegacyConnections(const QStringList &paths, int max)
{
    QMap<QString, Device_t> byAddress;
    for (const QString &path : paths) {
        DeviceList entries;
        // A missing, unreadable or oversized file is skipped and the others still count.
        if (!readLegacyConnectionsFile(path, &entries))
            continue;
        // insert replaces an equal key, so the later entry wins, within a file and across paths in
        // their given order.
        for (const Device_t &device : entries)
            byAddress.insert(addressOf(device), device);
    }
    DeviceList result;
    for (const Device_t &device : byAddress) {
        if (static_cast<int>(result.size()) >= max)
            break;
        result.push_back(device);
    }
    return result;
}

} // namespace connections
