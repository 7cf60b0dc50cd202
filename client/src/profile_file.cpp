/*
 * Converts settings profiles to and from a DeviceConfig of two outputs: JSON both ways, the older
 * ".str" layout only for reading. Reading is lenient: a JSON value that is absent or of the wrong
 * kind becomes 0, and records pass through sanitised before they reach the caller.
 * decodeLegacyProfileAsStored leaves that last step out, for callers that must see the values as
 * the file holds them.
 */
#include "vantorclient/profile_file.h"

#include "vantorclient/atomic_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace profile {
namespace {

constexpr int kLegacyOutput1Offset = 485;
// storedLegacyRecord reads up to 18 bytes from each offset, so kLegacyProfileSize has to be at
// least 516 + 18 = 534.
constexpr int kLegacyOutput2Offset = 516;
constexpr double kLargestWholeDouble = 9223372036854774784.0; // below 2^63

// A JSON number that is a whole number, as 64 bits; anything else reads as 0.
// The caller keeps the low bits its field holds, as the file format says.
int64_t wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is checked before the cast, since converting a double that int64_t cannot hold is
    // undefined.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kLargestWholeDouble)
        return 0;
    return static_cast<int64_t>(number);
}

template <typename Field>
Field lowBits(const QJsonValue &value)
{
    // Going through uint64_t makes the cut wrap: for a 16-bit field 65537 becomes 1 and -1 becomes
    // 65535.
    return static_cast<Field>(static_cast<uint64_t>(wholeNumber(value)));
}

float floatOf(double number)
{
    // NaN and the infinities become 0, whereas a finite number beyond float's range is clamped:
    // 1e39 becomes FLT_MAX.
    if (!std::isfinite(number))
        return 0.0f;
    return static_cast<float>(std::fmax(-FLT_MAX, std::fmin(FLT_MAX, number)));
}

ChannelConfig recordFromJson(const QJsonObject &object)
{
    ChannelConfig record{};
    // A missing key gives an undefined value, which is no double, so the field reads as 0 just
    // like one of the wrong type.
    const QJsonValue current = object.value(QStringLiteral("current"));
    record.current = current.isDouble() ? floatOf(current.toDouble()) : 0.0f;
    record.pulseDelay = lowBits<uint16_t>(object.value(QStringLiteral("pulseDelay")));
    record.pulseWidth = lowBits<uint32_t>(object.value(QStringLiteral("pulseWidth")));
    record.trigger = lowBits<uint8_t>(object.value(QStringLiteral("trigger")));
    record.input = lowBits<uint8_t>(object.value(QStringLiteral("input")));
    record.mode = lowBits<uint8_t>(object.value(QStringLiteral("mode")));
    record.repeat = lowBits<uint32_t>(object.value(QStringLiteral("repeat")));
    record.offTime = lowBits<uint32_t>(object.value(QStringLiteral("offTime")));
    return sanitised(record);
}

QJsonObject jsonFromRecord(const ChannelConfig &record)
{
    QJsonObject object;
    object.insert(QStringLiteral("current"), static_cast<double>(record.current));
    // QJsonValue has no constructor for unsigned types; qint64 holds each of these fields exactly.
    object.insert(QStringLiteral("pulseDelay"), static_cast<qint64>(record.pulseDelay));
    object.insert(QStringLiteral("pulseWidth"), static_cast<qint64>(record.pulseWidth));
    object.insert(QStringLiteral("trigger"), static_cast<qint64>(record.trigger));
    object.insert(QStringLiteral("input"), static_cast<qint64>(record.input));
    object.insert(QStringLiteral("mode"), static_cast<qint64>(record.mode));
    object.insert(QStringLiteral("repeat"), static_cast<qint64>(record.repeat));
    object.insert(QStringLiteral("offTime"), static_cast<qint64>(record.offTime));
    return object;
}

template <typename Field>
Field littleEndian(const uint8_t *bytes)
{
    uint64_t value = 0;
    // Starts at the last byte, the most significant: for 34 12 value is 0x12 and then 0x1234,
    // whatever the byte order of the machine.
    for (size_t i = sizeof(Field); i > 0; --i)
        value = value << 8 | bytes[i - 1];
    return static_cast<Field>(value);
}

// The older software's record keeps no off time that can be told apart from
// the current and the width (the bytes it would lie in overlap both), so a
// legacy profile loads with no off time.
ChannelConfig storedLegacyRecord(const uint8_t *bytes)
{
    ChannelConfig record{};
    record.input = bytes[0];
    record.trigger = bytes[1];
    record.mode = bytes[2];
    record.repeat = littleEndian<uint32_t>(bytes + 4);
    record.pulseDelay = littleEndian<uint16_t>(bytes + 8);
    // The four bytes are a float's bit pattern and are copied as such, since a cast would convert
    // the number. The pattern may be a NaN or an infinity, which callers have to deal with.
    const uint32_t currentBits = littleEndian<uint32_t>(bytes + 10);
    std::memcpy(&record.current, &currentBits, sizeof record.current);
    record.pulseWidth = littleEndian<uint32_t>(bytes + 14);
    return record;
}

} // namespace

// Only the current and the trigger source are put right; the other fields pass as they are.
ChannelConfig sanitised(ChannelConfig record)
{
    record.current = floatOf(static_cast<double>(record.current));
    if (record.input > kHighestTriggerSource)
        record.input = 0;
    return record;
}

bool parseJsonProfile(const QByteArray &text, DeviceConfig *config, QString *error)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return false;
    }
    // Valid JSON without an array at the top therefore succeeds, with both outputs zero.
    const QJsonArray outputs = document.array(); // empty unless the top level is an array
    DeviceConfig result{};
    // With one element the second output stays zero, and elements past the second are ignored. An
    // element that is not an object reads as a record of zeros.
    for (int i = 0; i < 2 && i < outputs.size(); ++i)
        result.channel[i] = recordFromJson(outputs.at(i).toObject());
    *config = result;
    return true;
}

QByteArray jsonProfileText(const DeviceConfig &config)
{
    const QJsonArray outputs{jsonFromRecord(config.channel[0]), jsonFromRecord(config.channel[1])};
    return QJsonDocument(outputs).toJson(QJsonDocument::Indented);
}

bool saveJsonProfile(const QString &path, const DeviceConfig &config, QString *error)
{
    if (!writeFileAtomically(path, jsonProfileText(config))) {
        *error = QStringLiteral("Unable to open file for writing");
        return false;
    }
    return true;
}

bool isLegacyProfile(const QString &path)
{
    // Judged by the ending alone, in upper or lower case; the file is not opened.
    return path.endsWith(QLatin1String(".str"), Qt::CaseInsensitive);
}

DeviceConfig decodeLegacyProfileAsStored(const QByteArray &head)
{
    // Zero-filled, so fields that a short file does not reach read as 0 and nothing is read past
    // its end.
    uint8_t layout[kLegacyProfileSize] = {};
    std::memcpy(layout, head.constData(), static_cast<size_t>(qMin(head.size(), kLegacyProfileSize)));
    DeviceConfig config{};
    config.channel[0] = storedLegacyRecord(layout + kLegacyOutput1Offset);
    config.channel[1] = storedLegacyRecord(layout + kLegacyOutput2Offset);
    return config;
}

DeviceConfig decodeLegacyProfile(const QByteArray &head)
{
    DeviceConfig config = decodeLegacyProfileAsStored(head);
    for (ChannelConfig &record : config.channel)
        record = sanitised(record);
    return config;
}

bool readLegacyProfile(const QString &path, ChannelConfig *output1, ChannelConfig *output2)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes past the layout are not read, and a shorter file still succeeds, with its missing part
    // as zeros. The outputs are left alone only when the file cannot be opened.
    const DeviceConfig config = decodeLegacyProfile(file.read(kLegacyProfileSize));
    *output1 = config.channel[0];
    *output2 = config.channel[1];
    return true;
}

} // namespace profile
