// The program's command line: help and version answered without a display,
// mistakes refused with a message, and --host / --usb connecting the window
// right after it opens.
#include "desk_fixture.h"

#include "commandline.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

using namespace desk_test;

// Lets a Link travel through a QVariant, which is how Qt Test stores data columns. It has to stand
// at global scope and ahead of the first addColumn<Link>.
Q_DECLARE_METATYPE(desk_test::Link)

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareTestProcess();
        // Name and version hold for this process only; the program started by
        // answersWithoutADisplay() does not inherit them.
        QCoreApplication::setApplicationName(QStringLiteral("vantordesk"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    }

    void parses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("usbPort");
        QTest::addColumn<QString>("error");

        // Without options the host is empty and the port is -1. Port 0 is a valid choice, so it
        // cannot stand for "none". Refused rows carry the same values as fillers, which parses()
        // does not compare.
        QTest::newRow("none") << QStringList{} << true << QString() << -1 << QString();
        QTest::newRow("host") << QStringList{"--host", "10.0.0.7"} << true << "10.0.0.7" << -1 << QString();
        QTest::newRow("host=") << QStringList{"--host=line3-strobe"} << true << "line3-strobe" << -1 << QString();
        QTest::newRow("usb 0") << QStringList{"--usb", "0"} << true << QString() << 0 << QString();
        QTest::newRow("usb 4") << QStringList{"--usb", "4"} << true << QString() << 4 << QString();
        QTest::newRow("usb 5") << QStringList{"--usb", "5"} << false << QString() << -1
                               << "--usb takes a port number from 0 to 4";
        QTest::newRow("usb word") << QStringList{"--usb", "first"} << false << QString() << -1
                                  << "--usb takes a port number from 0 to 4";
        // This wording and that of the unknown option come from QCommandLineParser, so they depend
        // on Qt's own texts.
        QTest::newRow("usb without value")
            << QStringList{"--usb"} << false << QString() << -1 << "Missing value after '--usb'.";
        // A single blank has length 1 and is still refused, so the length of the raw text is not
        // enough to accept a host.
        QTest::newRow("empty host") << QStringList{"--host", " "} << false << QString() << -1
                                    << "--host takes an address of 1 to 23 characters";
        // 24 characters is one more than the longest address accepted.
        QTest::newRow("long host") << QStringList{"--host", QString(24, QLatin1Char('a'))} << false << QString() << -1
                                   << "--host takes an address of 1 to 23 characters";
        QTest::newRow("both") << QStringList{"--host", "10.0.0.7", "--usb", "1"} << false << QString() << -1
                              << "--host and --usb cannot be combined";
        // The stray "1" is a mistake as well, but the unknown option is the one reported.
        QTest::newRow("unknown") << QStringList{"--port", "1"} << false << QString() << -1 << "Unknown option 'port'.";
        QTest::newRow("stray") << QStringList{"10.0.0.7"} << false << QString() << -1
                               << "Unexpected argument: 10.0.0.7";
    }

    void parses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(QString, host);
        QFETCH(int, usbPort);
        QFETCH(QString, error);

        StartOptions options;
        QString message;
        // The first entry stands for the program's name, as in argv, and is not read as an
        // argument.
        QCOMPARE(parseStartOptions(QStringList{"vantordesk"} + arguments, &options, &message), accepted);
        // Compared for accepted rows too: success must leave the message empty.
        QCOMPARE(message, error);
        if (accepted) {
            QVERIFY(options.action == StartOptions::Action::Run);
            QCOMPARE(options.host, host);
            QCOMPARE(options.usbPort, usbPort);
        }
    }

    // The program itself, with no display at all: a line PC's boot script or
    // a shell over the network.
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");

        QTest::newRow("help") << QStringList{"--help"} << 0 << "--host <address>";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "--usb <n>";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "vantordesk 1.0.0\n";
        QTest::newRow("mistake") << QStringList{"--usb", "9"} << 1
                                 << "vantordesk: --usb takes a port number from 0 to 4\n";
    }

    void answersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too, or an offscreen platform set for the test run would hide an
        // attempt to open a display.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VANTORDESK_PROGRAM), arguments);
        // Also fails when the program could not be started at all.
        QVERIFY(program.waitForFinished(10000));
        // Checked ahead of the exit code, which means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString printed = QString::fromLocal8Bit(exitCode == 0 ? program.readAllStandardOutput()
                                                                     : program.readAllStandardError());
        // Help is long, so a fragment is enough on success. A refusal must print exactly its one
        // line to standard error, program name and newline included.
        QVERIFY2(exitCode == 0 ? printed.contains(output) : printed == output, qPrintable(printed));
    }

    void connectsAtStart_data()
    {
        QTest::addColumn<Link>("link");
        QTest::newRow("--host") << Link::Tcp;
        QTest::newRow("--usb") << Link::Usb;
    }

    void connectsAtStart()
    {
        QFETCH(Link, link);
        // Has to come before the window: its constructor sets up the simulated USB device and
        // writes the TCP port setting. Declared first, it also outlives the window.
        SimulatedController controller(Generation::Second);
        MainWindow window;
        if (link == Link::Tcp)
            window.connectToAddress(QStringLiteral("127.0.0.1"));
        else
            window.connectToUsbPort(0);

        QCOMPARE(window.openPort(), link == Link::Tcp ? 25 : 0);
        // One bit for each output: bit 0 for output 1 and bit 1 for output 2, so 3 means both were
        // read.
        QCOMPARE(window.readOutputs(), quint8{3});
        QCOMPARE(child<QAbstractButton>(window, "useIPBox")->isChecked(), link == Link::Tcp);
        QCOMPARE(child<QAbstractButton>(window, "connectButton")->text(), QStringLiteral("Disconnect"));
        WAIT_FOR_CALCULATIONS(window);
    }

    // The stored TCP port leads nowhere: only the one given reaches the
    // controller, and all of the text goes to the library.
    void connectsToTheGivenTcpPort()
    {
        SimulatedController controller(Generation::Second);
        // Taken from the simulator itself, since the next line overwrites the setting that its
        // constructor wrote. With the order of the two kept, only the address text still holds the
        // right port.
        const quint16 tcpPort = controller.sim().tcp_port();
        writeTcpPortSetting(1);
        MainWindow window;
        window.connectToAddress(QStringLiteral("127.0.0.1:%1").arg(tcpPort));

        QCOMPARE(window.openPort(), 25);
        QCOMPARE(window.readOutputs(), quint8{3});
        WAIT_FOR_CALCULATIONS(window);
    }
};

QTEST_MAIN(CommandLineTest)
#include "commandline_test.moc"
