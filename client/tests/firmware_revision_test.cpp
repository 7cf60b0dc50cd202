// The firmware revision read from the controller's version text, and the
// revisions from which new device settings wait for a power cycle.
#include "vantorclient/controller_model.h"
#include "vantorclient/firmware_revision.h"

#include <QtTest>

class FirmwareRevisionTest : public QObject
{
    Q_OBJECT

private slots:
    // The revision is the decimal number after the dot, read up to the first non-digit and at most
    // three digits long: "011" gives 11 and "1234" gives 123. Text with another part number, or
    // with no digits there, gives 0.
    void revisionOfVersionText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("revision");
        QTest::newRow("three digits") << QByteArray("6300-000917-004.011") << 11;
        QTest::newRow("one digit") << QByteArray("6300-000917-004.7") << 7;
        QTest::newRow("digits end at a letter") << QByteArray("6300-000917-004.12b") << 12;
        QTest::newRow("only the first three digits") << QByteArray("6300-000917-004.1234") << 123;
        QTest::newRow("no digits") << QByteArray("6300-000917-004.") << 0;
        QTest::newRow("another part number") << QByteArray("6300-000918-004.011") << 0;
        QTest::newRow("part number cut short") << QByteArray("6300-000917") << 0;
        QTest::newRow("empty") << QByteArray("") << 0;
    }

    void revisionOfVersionText()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, revision);
        QCOMPARE(controller::firmwareRevision(text.constData()), revision);
    }

    // 10 and 11 pin both sides of the boundary on the second generation. Revision 0, which
    // unrecognised version text also yields, asks for no power cycle there, while on the first
    // generation even 0 asks for one.
    void powerCycleFromRevision11OrOnTheFirstGeneration()
    {
        using controller::deviceSettingsNeedPowerCycle;
        QVERIFY(!deviceSettingsNeedPowerCycle(controller::kSecondGeneration, 0));
        QVERIFY(!deviceSettingsNeedPowerCycle(controller::kSecondGeneration, 10));
        QVERIFY(deviceSettingsNeedPowerCycle(controller::kSecondGeneration, 11));
        QVERIFY(deviceSettingsNeedPowerCycle(controller::kFirstGeneration, 0));
    }
};

// Runs without a GUI application object. The moc include below must stay, since the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(FirmwareRevisionTest)
#include "firmware_revision_test.moc"
