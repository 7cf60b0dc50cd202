/*
 * Checks that two-channel profiles survive a trip through JSON, that odd JSON values are read by
 * fixed rules, and that the older binary layout is decoded. Tests build their configurations from
 * small helpers, pass them through the profile functions as text or as a file, and compare the
 * results channel by channel as printed text. Tests that need files use a temporary folder of
 * their own, so none depends on what another left behind.
 */
#include "vantorclient/profile_file.h"
#include "file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Compares as one string, so a failing QCOMPARE shows all eight fields at once. Nine significant
// digits tell any two different finite floats apart, so equal text means equal current.
QString describe(const ChannelConfig &r)
{
    return QStringLiteral("input %1 trigger %2 mode %3 repeat %4 delay %5 current %6 width %7 off %8")
        .arg(r.input)
        .arg(r.trigger)
        .arg(r.mode)
        .arg(r.repeat)
        .arg(r.pulseDelay)
        .arg(static_cast<double>(r.current), 0, 'g', 9)
        .arg(r.pulseWidth)
        .arg(r.offTime);
}

ChannelConfig record(uint8_t input, uint8_t trigger, uint8_t mode, uint32_t repeat, uint16_t delay, float current,
                     uint32_t width, uint32_t off)
{
    // Zeroed first, so whatever is not assigned below has a known value.
    ChannelConfig r{};
    r.input = input;
    r.trigger = trigger;
    r.mode = mode;
    r.repeat = repeat;
    r.pulseDelay = delay;
    r.current = current;
    r.pulseWidth = width;
    r.offTime = off;
    return r;
}

DeviceConfig both(const ChannelConfig &first, const ChannelConfig &second)
{
    DeviceConfig config{};
    config.channel[0] = first;
    config.channel[1] = second;
    return config;
}

// A file that cannot be opened gives an empty array, the same as an empty file; comparing it with
// the expected text then fails the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly cuts an existing file to nothing first. A short write counts as failure.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Stores the lowest byte first whatever the byte order of the machine: 70000 is 0x00011170 and
// becomes 70 11 01 00. The range from offset must already lie inside the array.
void putLittleEndian(QByteArray &bytes, int offset, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// Lays a record out as the old files hold it: three single bytes, a gap at byte 3, then repeat at
// 4, delay at 8, current at 10 and width at 14, 18 bytes in all. offTime has no place in it, so
// expected records carry 0 there.
void putLegacyRecord(QByteArray &bytes, int offset, const ChannelConfig &r)
{
    bytes[offset] = static_cast<char>(r.input);
    bytes[offset + 1] = static_cast<char>(r.trigger);
    bytes[offset + 2] = static_cast<char>(r.mode);
    putLittleEndian(bytes, offset + 4, r.repeat, 4);
    putLittleEndian(bytes, offset + 8, r.pulseDelay, 2);
    uint32_t currentBits = 0;
    // Copies the float's bits, not its value: 12.5 is 0x41480000, stored as 00 00 48 41.
    std::memcpy(&currentBits, &r.current, sizeof currentBits);
    putLittleEndian(bytes, offset + 10, currentBits, 4);
    putLittleEndian(bytes, offset + 14, r.pulseWidth, 4);
}

} // namespace

class ProfileFileTest : public QObject
{
    Q_OBJECT

private slots:
    void savedProfileReadsBackUnchanged();
    void readerRules_data();
    void readerRules();
    void textThatIsNotJsonChangesNothing();
    void failedWriteKeepsTheOldFile();
    void legacyRecords_data();
    void legacyRecords();
    void legacyFileThatCannotBeOpened();
};

void ProfileFileTest::savedProfileReadsBackUnchanged()
{
    // The largest 16-bit delay and 32-bit off time would expose a reader that narrows or goes
    // through a signed int; 0.1 and 49.999 have no exact float.
    const DeviceConfig saved = both(record(1, 1, 0, 12, 250, 0.1f, 1500, 800),
                                    record(2, 0, 3, 1000, 65535, 49.999f, 100000, 4294967295u));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.json"));
    QVERIFY(writeAll(path, QByteArray(4096, 'x'))); // a longer file must leave no trace
    QString error;
    QVERIFY(profile::saveJsonProfile(path, saved, &error));

    const QByteArray text = readAll(path);
    QCOMPARE(text, profile::jsonProfileText(saved));
    // The current is written as a double, so 0.1f appears with the digits of the nearest float.
    // Indentation and key order are pinned too.
    QVERIFY(text.contains("        \"current\": 0.10000000149011612,\n        \"input\": 1,"));
    QVERIFY(text.indexOf("\"offTime\"") < text.indexOf("\"pulseDelay\"")); // keys in ascending order

    DeviceConfig loaded{};
    QVERIFY(profile::parseJsonProfile(text, &loaded, &error));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(describe(loaded.channel[i]), describe(saved.channel[i]));
}

void ProfileFileTest::readerRules_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<DeviceConfig>("expected");
    const ChannelConfig zero{};
    QTest::newRow("empty array") << QByteArray("[]") << both(zero, zero);
    // Valid JSON of the wrong shape is accepted and clears both channels, unlike text that is not
    // JSON at all.
    QTest::newRow("not an array") << QByteArray("{\"current\": 2}") << both(zero, zero);
    QTest::newRow("missing keys read as zero")
        << QByteArray("[{\"current\": 1.5, \"pulseWidth\": 200}]") << both(record(0, 0, 0, 0, 0, 1.5f, 200, 0), zero);
    // 20.5 is not truncated to 20, and neither strings nor booleans are converted to numbers.
    QTest::newRow("fractions and other types read as zero")
        << QByteArray("[{\"pulseWidth\": 20.5, \"repeat\": \"7\", \"current\": \"1\", \"mode\": true}]")
        << both(zero, zero);
    // Whole numbers wrap to the width of their field: 70000 - 65536 = 4464, 259 - 256 = 3, 257 -
    // 256 = 1, and -1 becomes 4294967295.
    QTest::newRow("low bits of each field")
        << QByteArray("[{\"pulseDelay\": 70000, \"mode\": 259, \"trigger\": 257, \"repeat\": -1}]")
        << both(record(0, 1, 3, 4294967295u, 4464, 0, 0, 0), zero);
    // Position decides the channel: the 5 uses up the first, so input 2 lands in the second and
    // the third element is ignored.
    QTest::newRow("only the first two elements; a non-object is empty")
        << QByteArray("[5, {\"input\": 2, \"offTime\": 9}, {\"input\": 1}]")
        << both(zero, record(2, 0, 0, 0, 0, 0, 0, 9));
    QTest::newRow("a source no controller has reads as none")
        << QByteArray("[{\"input\": 3}, {\"input\": 255}]") << both(zero, zero);
    QTest::newRow("a current beyond the float range is held at its edge")
        << QByteArray("[{\"current\": 1e300}, {\"current\": -1e300}]")
        << both(record(0, 0, 0, 0, 0, FLT_MAX, 0, 0), record(0, 0, 0, 0, 0, -FLT_MAX, 0, 0));
    // Both values lie outside the signed 64-bit range, so the wrapping rule above does not apply
    // to them.
    QTest::newRow("integers too large for any field read as zero")
        << QByteArray("[{\"pulseWidth\": 1e30, \"repeat\": -1e19}]") << both(zero, zero);
}

void ProfileFileTest::readerRules()
{
    QFETCH(QByteArray, text);
    QFETCH(DeviceConfig, expected);
    // Every field starts at 1, so one the parser failed to overwrite would differ from the
    // expected zero.
    DeviceConfig loaded = both(record(1, 1, 1, 1, 1, 1, 1, 1), record(1, 1, 1, 1, 1, 1, 1, 1));
    QString error;
    QVERIFY2(profile::parseJsonProfile(text, &loaded, &error), qPrintable(error));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(describe(loaded.channel[i]), describe(expected.channel[i]));
}

void ProfileFileTest::textThatIsNotJsonChangesNothing()
{
    DeviceConfig loaded = both(record(1, 1, 0, 5, 6, 2.0f, 300, 40), ChannelConfig{});
    const DeviceConfig before = loaded;
    QString error;
    // The text breaks off in the middle of a value. The first channel holds nonzero values, so
    // clearing it before the parse has succeeded would show.
    QVERIFY(!profile::parseJsonProfile("[{\"current\": ", &loaded, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(describe(loaded.channel[0]), describe(before.channel[0]));
}

void ProfileFileTest::failedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.json"));
    const QByteArray old = profile::jsonProfileText(both(record(1, 1, 0, 2, 3, 4.0f, 5, 6), ChannelConfig{}));
    QVERIFY(writeAll(path, old));
    QString error;
    bool saved = true;
    {
        // The limit holds for the whole process, so the block ends it right after the save. The
        // old file is written before it, and its 16 bytes are too few for the new text.
        TinyFileSizeLimit limit;
        saved = profile::saveJsonProfile(path, both(ChannelConfig{}, ChannelConfig{}), &error);
    }
    QVERIFY(!saved);
    QCOMPARE(error, QStringLiteral("Unable to open file for writing"));
    QCOMPARE(readAll(path), old);
    // No temporary file may stay beside the profile after the failure.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("profile.json")});
}

void ProfileFileTest::legacyRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<DeviceConfig>("expected");
    const ChannelConfig first = record(2, 1, 3, 70000, 1234, 12.5f, 5000, 0);
    const ChannelConfig second = record(1, 0, 0, 1, 65535, 0.25f, 100000, 0);
    QByteArray whole(profile::kLegacyProfileSize, '\0');
    // The records start 31 bytes apart and use 18 each, so 485 to 502 and 516 to 533 do not
    // overlap.
    putLegacyRecord(whole, 485, first);
    putLegacyRecord(whole, 516, second);
    QTest::newRow("both records") << whole << both(first, second);
    QTest::newRow("longer file: only the layout counts") << whole + QByteArray(100, '\x7f') << both(first, second);
    // 100 bytes end well before the first record at 485. The nonzero filler would show if it were
    // taken for record data.
    QTest::newRow("records beyond the end read as zero") << QByteArray(100, '\x5a') << both({}, {});

    QByteArray odd(profile::kLegacyProfileSize, '\0');
    // Only the two bad fields are replaced by 0; trigger, mode, repeat, delay and width must come
    // through as stored.
    ChannelConfig unsafe = first;
    unsafe.input = 9;
    unsafe.current = std::nanf("");
    putLegacyRecord(odd, 485, unsafe);
    ChannelConfig safe = first;
    safe.input = 0;
    safe.current = 0;
    QTest::newRow("no source beyond input 2, no current that is not a number") << odd << both(safe, {});
}

void ProfileFileTest::legacyRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(DeviceConfig, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.STR"));
    QVERIFY(writeAll(path, bytes));
    ChannelConfig output1{};
    ChannelConfig output2{};
    QVERIFY(profile::readLegacyProfile(path, &output1, &output2));
    QCOMPARE(describe(output1), describe(expected.channel[0]));
    QCOMPARE(describe(output2), describe(expected.channel[1]));
}

// A missing file is a failure, whereas one that is merely too short succeeds with zeros.
void ProfileFileTest::legacyFileThatCannotBeOpened()
{
    QTemporaryDir dir;
    ChannelConfig output1{};
    ChannelConfig output2{};
    QVERIFY(!profile::readLegacyProfile(dir.filePath(QStringLiteral("missing.str")), &output1, &output2));
}

QTEST_GUILESS_MAIN(ProfileFileTest)
#include "profile_file_test.moc"
