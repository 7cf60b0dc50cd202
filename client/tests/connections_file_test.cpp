// The saved-connection files without the window: the connections file, the
// fixed-size fields and their cuts, the connection text, the address check,
// and the older software's "tcpdata.bin" read from bytes of any kind.
#include "vantorclient/connections_file.h"
#include "vantorclient/legacy_connections_file.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace connections;

namespace {

// A legacy file: the header, then each entry as the older software wrote it,
// a name and an address each followed by ":::".
QByteArray legacyFile(const QList<QByteArray> &entries)
{
    // As long as the header the parser skips; its filler is neither a colon nor the end marker.
    QByteArray bytes(110, '\x01');
    for (const QByteArray &entry : entries)
        bytes += entry + QByteArray(":::\x02\x03\x06", 6) + QByteArray(5, '\x04');
    return bytes;
}

// Entries are compared as text, which covers name and address but not the bytes behind a
// terminator.
QStringList texts(const DeviceList &entries)
{
    QStringList result;
    for (const Device_t &device : entries)
        result << connectionText(device);
    return result;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the test
// of the same name, which runs once per row. The tests share no state, so their order does not
// matter.
class ConnectionsFileTest : public QObject
{
    Q_OBJECT

private slots:
    void entriesReadBackUnchanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("connections.json"));
        // One name holds a colon and the other a character outside ASCII, so the round trip covers
        // both the JSON text and the UTF-8 in the fields.
        const DeviceList entries = {makeDevice(QStringLiteral("bench: left"), QStringLiteral("192.168.1.5")),
                                    makeDevice(QStringLiteral("Prüfstand"), QStringLiteral("10.0.0.1"))};
        QString error;
        QVERIFY(writeConnectionsFile(path, entries, &error));
        DeviceList read;
        QVERIFY(readConnectionsFile(path, &read));
        QCOMPARE(texts(read), texts(entries));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Pins the text of the file itself. QJsonObject keeps its keys sorted, so "ip" comes
        // before "name" although the writer names them the other way round.
        QVERIFY2(text.contains("    {\n        \"ip\": \"192.168.1.5\",\n        \"name\": \"bench: left\"\n    }"),
                 text.constData());
    }

    // The dialog's edits land on the file as another program left it.
    void changesApplyToTheFileAsItIsNow_data()
    {
        // The kind travels as an int and is cast back in the test, so the enum needs no metatype
        // of its own.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");
        const int add = static_cast<int>(Change::Kind::Add);
        const int replace = static_cast<int>(Change::Kind::Replace);
        const int remove = static_cast<int>(Change::Kind::Remove);
        // Each row starts from the entries a and b. The side a kind does not use is an empty text,
        // which becomes an empty device that applyChanges never looks at.
        QTest::newRow("add") << add << QString() << "c: 10.0.0.3"
                             << QStringList{"a: 10.0.0.1", "b: 10.0.0.2", "c: 10.0.0.3"};
        // The edited entry keeps its place at the front.
        QTest::newRow("edit in place") << replace << "a: 10.0.0.1"
                                       << "a: 10.0.0.9" << QStringList{"a: 10.0.0.9", "b: 10.0.0.2"};
        // With nothing to replace, the new values go to the end of the list.
        QTest::newRow("edit of one gone") << replace << "x: 10.0.0.7"
                                          << "y: 10.0.0.8" << QStringList{"a: 10.0.0.1", "b: 10.0.0.2", "y: 10.0.0.8"};
        QTest::newRow("delete") << remove << "b: 10.0.0.2" << QString() << QStringList{"a: 10.0.0.1"};
        QTest::newRow("delete of one gone")
            << remove << "x: 10.0.0.7" << QString() << QStringList{"a: 10.0.0.1", "b: 10.0.0.2"};
        // Same name, other address: not the entry that was edited.
        QTest::newRow("match is name and address")
            << remove << "a: 10.0.0.2" << QString() << QStringList{"a: 10.0.0.1", "b: 10.0.0.2"};
    }

    void changesApplyToTheFileAsItIsNow()
    {
        QFETCH(int, kind);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        DeviceList entries = {deviceFromConnectionText(QStringLiteral("a: 10.0.0.1")),
                              deviceFromConnectionText(QStringLiteral("b: 10.0.0.2"))};
        // Runs on a list in memory; neither the lock nor the file takes part.
        applyChanges(
            {{static_cast<Change::Kind>(kind), deviceFromConnectionText(before), deviceFromConnectionText(after)}},
            &entries);
        QCOMPARE(texts(entries), expected);
    }

    void onlyAnArrayIsAList_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("expected");
        // An empty list is a valid file, unlike the unreadable rows below, which also expect no
        // entries.
        QTest::newRow("empty array") << QByteArray("[]") << true << QStringList();
        // Three elements give three entries: the number 7 is no object and becomes an empty entry,
        // and ": " is how connectionText shows one.
        QTest::newRow("missing and non-string values are empty")
            << QByteArray(R"([{"name": 5}, 7, {"ip": "1.2.3.4", "other": 1}])") << true
            << QStringList{QStringLiteral(": "), QStringLiteral(": "), QStringLiteral(": 1.2.3.4")};
        // A single entry outside an array is refused, even though its keys are right.
        QTest::newRow("an object") << QByteArray(R"({"name": "a", "ip": "1.2.3.4"})") << false << QStringList();
        QTest::newRow("not JSON") << QByteArray("[{") << false << QStringList();
    }

    void onlyAnArrayIsAList()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        QFETCH(QStringList, expected);
        DeviceList entries;
        QCOMPARE(parseConnections(text, &entries), readable);
        QCOMPARE(texts(entries), expected);
    }

    // 32 bytes of name and 16 of address at most, cut where a character
    // begins; a field as long as its size has no terminator and still reads
    // back whole.
    void fieldsAreCutOnCharacterBoundaries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << QStringLiteral("bench") << QStringLiteral("bench");
        // Fills the field to its last byte, leaving no terminator.
        QTest::newRow("exactly 32 bytes") << QString(32, QLatin1Char('n')) << QString(32, QLatin1Char('n'));
        QTest::newRow("40 characters") << QString(40, QLatin1Char('x')) << QString(32, QLatin1Char('x'));
        // 31 ASCII bytes and a two-byte character: the character goes whole.
        QTest::newRow("two-byte character across the end")
            << QString(31, QLatin1Char('a')) + QStringLiteral("ü") << QString(31, QLatin1Char('a'));
        // Eleven characters of three bytes make 33. The cut at 32 falls inside the last one and
        // moves back to 30, which leaves ten.
        QTest::newRow("three-byte characters") << QString(11, QChar(0x20AC)) << QString(10, QChar(0x20AC));
    }

    void fieldsAreCutOnCharacterBoundaries()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The address has 17 characters for 16 bytes, so its last digit is lost and the dot before
        // it stays.
        const Device_t device = makeDevice(name, QStringLiteral("255.255.255.255.1"));
        QCOMPARE(nameOf(device), expected);
        QCOMPARE(addressOf(device), QStringLiteral("255.255.255.255."));
    }

    void connectionTextSplitsAtTheLastColon_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << QStringLiteral("bench: 10.0.0.1") << QStringLiteral("bench")
                               << QStringLiteral("10.0.0.1");
        QTest::newRow("colon in the name")
            << QStringLiteral("line 2: left: 10.0.0.1") << QStringLiteral("line 2: left") << QStringLiteral("10.0.0.1");
        // Without a colon the whole text is the address and the name is empty.
        QTest::newRow("bare address") << QStringLiteral("10.0.0.1") << QString() << QStringLiteral("10.0.0.1");
    }

    void connectionTextSplitsAtTheLastColon()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, address);
        // Goes through makeDevice, so the split and the filling of the fields are checked
        // together.
        const Device_t device = deviceFromConnectionText(text);
        QCOMPARE(nameOf(device), name);
        QCOMPARE(addressOf(device), address);
    }

    void addressCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ordinary") << QStringLiteral("192.168.1.5") << true;
        QTest::newRow("edges") << QStringLiteral("0.0.0.255") << true;
        // Up to three digits are allowed whatever their value, so padded numbers pass.
        QTest::newRow("leading zeros of a full mask") << QStringLiteral("192.168.001.005") << true;
        // Has the right shape, and only the limit of 255 refuses it.
        QTest::newRow("above 255") << QStringLiteral("999.999.999.999") << false;
        // Splits into four parts, all empty, so the count is right and the check for empty parts
        // has to refuse it.
        QTest::newRow("empty mask") << QStringLiteral("...") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("three numbers") << QStringLiteral("10.0.1") << false;
        // toInt would accept "+1", so this row depends on the check of the single characters.
        QTest::newRow("sign") << QStringLiteral("10.0.0.+1") << false;
        // The value is only 1; the length is what refuses it.
        QTest::newRow("four digits") << QStringLiteral("10.0.0.0001") << false;
    }

    void addressCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isDottedAddress(text), valid);
    }

    void addressesLoseTheirLeadingZeros()
    {
        QCOMPARE(canonicalAddress(QStringLiteral("192.168.001.077")), QStringLiteral("192.168.1.77"));
        // "010" has to read as ten, which an octal reading would make 8, and "000" keeps one zero.
        QCOMPARE(canonicalAddress(QStringLiteral("000.010.0.0")), QStringLiteral("0.10.0.0"));
        // A text that is not a dotted address comes back unchanged.
        QCOMPARE(canonicalAddress(QStringLiteral("host.example")), QStringLiteral("host.example"));
    }

    void legacyEntries_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two entries") << legacyFile({"bench:::192.168.1.5", "line:::10.0.0.7"})
                                     << QStringList{QStringLiteral("bench: 192.168.1.5"),
                                                    QStringLiteral("line: 10.0.0.7")};
        // The scanner passes on all 40 letters; the cut to 32 is made when makeDevice fills the
        // field.
        QTest::newRow("name longer than its field") << legacyFile({QByteArray(40, 'n') + ":::10.0.0.1"})
                                                    << QStringList{QString(32, QLatin1Char('n')) + ": 10.0.0.1"};
        // The byte FC is not valid UTF-8 here, so the name falls back to Latin-1, where it is "ü".
        // The literal is split because the "f" that follows would otherwise be read as another hex
        // digit of the escape.
        QTest::newRow("8-bit name") << legacyFile({"Pr\xfc"
                                                   "fstand:::10.0.0.1"})
                                    << QStringList{QStringLiteral("Prüfstand: 10.0.0.1")};
        // The header is nothing but colons and must still not be searched for separators.
        QTest::newRow("nothing after the header") << QByteArray(110, ':') << QStringList();
        // No separator or marker follows, so the address ends at the zero the parser appends, and
        // the entry counts all the same.
        QTest::newRow("file ends in the address")
            << QByteArray(110, '\0') + "end:::10.0.0.9" << QStringList{QStringLiteral("end: 10.0.0.9")};
        // Where the first digit should be stands the appended zero, so no address is found and the
        // scan gives up without an entry.
        QTest::newRow("separator without an address at the end") << QByteArray(110, '\0') + "end:::" << QStringList();
        // The first address ends at the separator behind it. With no byte 6 after that the parser
        // cannot tell where the next entry starts, so "b" is not read.
        QTest::newRow("no end marker stops after the entry")
            << QByteArray(110, '\0') + "a:::10.0.0.1:::b:::10.0.0.2" << QStringList{QStringLiteral("a: 10.0.0.1")};
    }

    void legacyEntries()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        QCOMPARE(texts(parseLegacyConnections(data)), expected);
    }

    void legacyFileStopsAt64Entries()
    {
        QList<QByteArray> many;
        // The addresses all differ and the file is well formed, so only the limit can bring the
        // count down from 70.
        for (int i = 0; i < 70; ++i)
            many << QByteArray("d:::10.0.0.") + QByteArray::number(i);
        // No max is passed, so this checks the limit that applies by default.
        QCOMPARE(parseLegacyConnections(legacyFile(many)).size(), 64);
    }

    void importMergesByAddress()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.bin"));
        const QString second = dir.filePath(QStringLiteral("second.bin"));
        const QString tooBig = dir.filePath(QStringLiteral("big.bin"));
        // Gives false when the file cannot be opened or written whole, so a failed setup shows up
        // in QVERIFY. The file is closed, and so flushed, when the lambda returns.
        auto write = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(write(first, legacyFile({"old:::10.0.0.1", "same file:::10.0.0.2", "later:::10.0.0.2"})));
        QVERIFY(write(second, legacyFile({"new:::10.0.0.1"})));
        // Holds a readable entry before the padding, so its absence from the result shows that the
        // file was refused for its size.
        QVERIFY(write(tooBig, legacyFile({"big:::10.0.0.3"}) + QByteArray(1024, '\0')));

        // The path that does not exist must not stop the import, and 128 is far above the entries
        // present, so max plays no part.
        const DeviceList imported = importLegacyConnections(
            {first, second, tooBig, dir.filePath(QStringLiteral("missing.bin"))}, 128);
        // The order is that of the addresses. The outer parentheses keep the macro from taking the
        // comma inside the braces for one between its arguments.
        QCOMPARE(texts(imported), (QStringList{QStringLiteral("new: 10.0.0.1"), QStringLiteral("later: 10.0.0.2")}));
    }
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(ConnectionsFileTest)
#include "connections_file_test.moc"
