// Connecting the real window to a simulated controller of either generation,
// over TCP on loopback and over the simulated USB device, and what the window
// makes of missing light heads, impossible limits and a controller that stops
// answering.
#include "desk_fixture.h"

#include "tkcmdset.h"
#include "vantorlib.h"

#include <QGroupBox>
#include <QtTest>

using namespace desk_test;

// Both enums are used as data columns below, and Qt Test keeps those in QVariants, which need the
// types declared at global scope.
Q_DECLARE_METATYPE(desk_test::Generation)
Q_DECLARE_METATYPE(desk_test::Link)

class ConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }

    void connectsAndDisconnects_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<Link>("link");
        // Left empty in the USB rows, where connectOver() does not use it.
        QTest::addColumn<QString>("ipText");
        QTest::addColumn<int>("expectedPort");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("output1Title");

        const QString second = QStringLiteral("Vantor 58E");
        const QString first = QStringLiteral("Vantor 58");
        // Only the second generation's title is expected to carry the identification of the light
        // head; the first generation keeps the plain title.
        const QString headTitle = QStringLiteral("Output 1 [LH58-W20-0001]");
        const QString plainTitle = QStringLiteral("Output 1");
        const QString address = QStringLiteral("127.0.0.1");
        QTest::newRow("second generation, TCP")
            << Generation::Second << Link::Tcp << address << 25 << second << headTitle;
        // A saved entry: the address follows the last colon, whatever the name holds.
        QTest::newRow("second generation, TCP, saved entry")
            << Generation::Second << Link::Tcp << QStringLiteral("bench: left: 127.0.0.1") << 25 << second << headTitle;
        QTest::newRow("second generation, USB")
            << Generation::Second << Link::Usb << QString() << 0 << second << headTitle;
        QTest::newRow("first generation, TCP")
            << Generation::First << Link::Tcp << address << 25 << first << plainTitle;
        QTest::newRow("first generation, USB")
            << Generation::First << Link::Usb << QString() << 0 << first << plainTitle;
    }

    void connectsAndDisconnects()
    {
        QFETCH(Generation, generation);
        QFETCH(Link, link);
        QFETCH(QString, ipText);
        QFETCH(int, expectedPort);
        QFETCH(QString, model);
        QFETCH(QString, output1Title);

        SimulatedController controller(generation);
        MainWindow window;
        // The checks follow at once, with no wait, so the connection has to be complete when the
        // button's click() returns.
        connectOver(window, link, ipText);

        QCOMPARE(window.openPort(), expectedPort);
        QCOMPARE(window.connectedDeviceType(), generation == Generation::Second ? 2 : 1);
        QCOMPARE(child<QAbstractButton>(window, "connectButton")->text(), QStringLiteral("Disconnect"));
        QCOMPARE(statusText(window), QStringLiteral("Connected to %1").arg(model));
        QVERIFY(ledShows(window, ":/icons/led_on.png"));
        QCOMPARE(child<QGroupBox>(window, "op1_group")->title(), output1Title);
        for (const char *name : {"op1_group", "op2_group", "programButton"})
            QVERIFY2(child<QWidget>(window, name)->isEnabled(), name);
        // While a port is open, the choice of link and address is locked.
        for (const char *name : {"useIPBox", "useUSBBox", "portSelect", "ipBox"})
            QVERIFY2(!child<QWidget>(window, name)->isEnabled(), name);
        QCOMPARE(action(window, "saveDeviceAct")->isEnabled(), link == Link::Tcp);
        QCOMPARE(window.readOutputs(), quint8{3});
        // The calculations talk to the controller after the connection is up and could still add
        // errors, so the list is checked only once they are done.
        WAIT_FOR_CALCULATIONS(window);
        QVERIFY2(window.receivedErrors().isEmpty(), qPrintable(errorSummary(window)));

        // The same button disconnects, and what follows checks that the state set up above is
        // taken back.
        child<QAbstractButton>(window, "connectButton")->click();
        QCOMPARE(window.openPort(), -1);
        QCOMPARE(child<QAbstractButton>(window, "connectButton")->text(), QStringLiteral("Connect"));
        QCOMPARE(statusText(window), QStringLiteral("Disconnected"));
        QVERIFY(ledShows(window, ":/icons/led_disconn.png"));
        QCOMPARE(child<QGroupBox>(window, "op1_group")->title(), QStringLiteral("Output 1"));
        for (const char *name : {"op1_group", "op2_group", "programButton"})
            QVERIFY2(!child<QWidget>(window, name)->isEnabled(), name);
        // Only the selector of the link in use is checked here.
        QVERIFY(child<QWidget>(window, link == Link::Tcp ? "ipBox" : "portSelect")->isEnabled());
        QVERIFY(!action(window, "saveDeviceAct")->isEnabled());
    }

    // The window shuts its port when it goes, so that the connection (and
    // the controller's one TCP client slot) is not held past the program.
    void closingTheWindowShutsThePort()
    {
        // Stays alive to the end of the test, so the failing status call after the reset comes
        // from the shut port and not from a controller that went away.
        SimulatedController controller(Generation::Second);
        auto window = std::make_unique<MainWindow>();
        connectOver(*window, Link::Tcp);
        // Kept in a local because the window is gone when the port is asked again.
        const auto port = static_cast<uint8_t>(window->openPort());
        // Asks the library directly, past the window. Zero here proves that the port was open,
        // without which the non-zero status below would show nothing.
        QCOMPARE(api_get_status(port), uint16_t{0});

        window.reset();
        QVERIFY(api_get_status(port) != 0);
    }

    void failedOpenStaysDisconnected()
    {
        MainWindow window;
        // No SimulatedController exists in this test, so there is no device to open at this index.
        child<QComboBox>(window, "portSelect")->setCurrentIndex(3);
        child<QAbstractButton>(window, "connectButton")->click();
        QCOMPARE(window.openPort(), -1);
        // One failed attempt leaves one record, even though a fallback library is tried as well.
        QCOMPARE(window.receivedErrors().size(), 1);
        QCOMPARE(window.receivedErrors().first()->source, QStringLiteral("API init"));
        QVERIFY(window.receivedErrors().first()->code != 0);
        // Named from the first-generation catalogue that the fallback's code
        // comes from, not "Unknown Error".
        QCOMPARE(window.receivedErrors().first()->name, QStringLiteral("KDX8_DEVICE_NOT_FOUND_ERR"));
        QVERIFY(ledShows(window, ":/icons/led_red.png"));
        QCOMPARE(statusText(window), QStringLiteral("Error %1").arg(window.receivedErrors().first()->name));
        QCOMPARE(child<QAbstractButton>(window, "connectButton")->text(), QStringLiteral("Connect"));
    }

    // Two different codes can report that an output has no light head. The window must treat both
    // alike: the output is disabled and no error is recorded.
    void missingLightHeadIsLeftOutQuietly_data()
    {
        QTest::addColumn<int>("absentCode");
        QTest::newRow("no light head") << int{TKLIGHT_NOT_PRESENT_ERR};
        QTest::newRow("no identification memory") << int{IO1WIRE_NOT_PRESENT_ERR};
    }

    void missingLightHeadIsLeftOutQuietly()
    {
        QFETCH(int, absentCode);
        SimulatedController controller(Generation::Second);
        controller.gen2().set_absent_code(static_cast<uint16_t>(absentCode));
        // Set before the window connects, because the heads are read during the connection.
        controller.gen2().set_head_attached(2, false);
        MainWindow window;
        connectOver(window, Link::Tcp);

        QVERIFY(child<QWidget>(window, "op1_group")->isEnabled());
        QVERIFY(!child<QWidget>(window, "op2_group")->isEnabled());
        QCOMPARE(child<QGroupBox>(window, "op2_group")->title(), QStringLiteral("Output 2"));
        // Only bit 0 is left, for output 1; with both heads attached the value is 3.
        QCOMPARE(window.readOutputs(), quint8{1});
        QVERIFY2(window.receivedErrors().isEmpty(), qPrintable(errorSummary(window)));
        QVERIFY(ledShows(window, ":/icons/led_on.png"));
    }

    void zeroCurrentLimitDisablesTheOutput()
    {
        SimulatedController controller(Generation::Second);
        vantorsim::Gen2HeadRatings ratings;
        // The other ratings keep their defaults, so the zero current is the only thing that can
        // rule the output out.
        ratings.max_current = 0.0f;
        controller.gen2().set_head_ratings(1, ratings);
        MainWindow window;
        connectOver(window, Link::Tcp);

        QVERIFY(!child<QWidget>(window, "op1_group")->isEnabled());
        QVERIFY(child<QWidget>(window, "op2_group")->isEnabled());
        // Guards the next line: QCOMPARE leaves the test on a mismatch, so first() is not reached
        // on an empty list.
        QCOMPARE(window.receivedErrors().size(), 1);
        const ErrorRecord &record = *window.receivedErrors().first();
        QCOMPARE(record.code, quint16{0});
        // With code 0 there is no library error to look up, so the record is known by this text,
        // which is compared word for word and names the channel.
        QCOMPARE(record.source, QStringLiteral("Max frequency 0 for channel 1"));
        // Only bit 1 is set: output 2 is still read when output 1 is ruled out.
        QCOMPARE(window.readOutputs(), quint8{2});
    }

    // The poll runs every ten seconds; a failed one disconnects for good.
    void failedKeepaliveDisconnects()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        connectOver(window, Link::Tcp);
        QCOMPARE(window.openPort(), 25);
        // Finishing the calculations first gives a clean starting point, so the one record
        // expected later can only come from the poll.
        WAIT_FOR_CALCULATIONS(window);
        QVERIFY(window.receivedErrors().isEmpty());

        QElapsedTimer clock;
        clock.start();
        // Only the status request is answered with an error; the link itself stays up, so this
        // tests a refused poll and not a lost connection.
        controller.controller().set_fault(gen2op::kStatus,
                                          {vantorsim::FaultKind::ErrorResponse, TKCMDPR_BAD_MSG_TYPE_ERR, {}, -1});
        // Leaves five seconds beyond the poll interval for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(window.openPort() == -1, 15000);
        // The poll timer has been running since the connection, a little longer than this clock.
        // If the fault is set 0.4 s after connecting, the poll fails at about 9.6 s, so the bound
        // is 9 s and not 10. A much shorter poll interval would fail here.
        QVERIFY2(clock.elapsed() >= 9000, qPrintable(QString::number(clock.elapsed())));

        // Exactly one record: the disconnection must not report further errors of its own.
        QCOMPARE(window.receivedErrors().size(), 1);
        QCOMPARE(window.receivedErrors().first()->source, QStringLiteral("Keepalive Timer"));
        QCOMPARE(window.receivedErrors().first()->code, quint16{TKCMDPR_BAD_MSG_TYPE_ERR});
        // The lamp ends on grey, as after a normal disconnection, unlike the red lamp of a failed
        // open. The cause remains only in the error record.
        QVERIFY(ledShows(window, ":/icons/led_disconn.png"));
        QCOMPARE(statusText(window), QStringLiteral("Disconnected"));
        QVERIFY(!child<QWidget>(window, "op1_group")->isEnabled());
    }
};

QTEST_MAIN(ConnectionTest)
#include "connection_test.moc"
