// A controller that is slow or silent: while the window waits for it, a
// timer or a click starts no second request, what was due runs afterwards,
// and a call that runs out of time leaves the window as a failed call does.
#include "desk_fixture.h"

#include "tkcmdset.h"
#include "vantorsim/loopback_listener.h"

#include <QCursor>
#include <QtTest>

#include <unistd.h>

using namespace desk_test;

namespace {

// The status bar's message stays; the text beside it says what the window
// waits for.
QLabel *waitLabel(MainWindow &window)
{
    return child<QLabel>(window, "waitLabel");
}

bool showsBusyCursor()
{
    return QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

} // namespace

class WaitingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }

    // Program's writes are answered late, across the keep-alive's ten-second
    // tick.  The tick polls only after Program is done, a click on Program
    // during the wait is not taken, and the requests are the ones of one
    // Program followed by one poll.
    void nothingStartsDuringAWait()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        window.show();
        QElapsedTimer sinceConnect;
        sinceConnect.start();
        connectOver(window, Link::Tcp);
        WAIT_FOR_CALCULATIONS(window);
        QVERIFY(window.receivedErrors().isEmpty());
        QTest::qWait(static_cast<int>(8500 - sinceConnect.elapsed()));

        const size_t before = controller.opcodes().size();
        const long pollsBefore = controller.count(gen2op::kStatus);
        controller.controller().set_fault(gen2op::kSetPulseConfig, {vantorsim::FaultKind::LateAnswer, 1500});
        QAbstractButton *program = child<QAbstractButton>(window, "programButton");
        bool clickedDuringWait = false;
        QString shownWhileWaiting;
        bool busyCursorWhileWaiting = false;
        QTimer::singleShot(500, &window, [&] {
            shownWhileWaiting = waitLabel(window)->isVisible() ? waitLabel(window)->text() : QString();
            busyCursorWhileWaiting = showsBusyCursor();
            QTest::mouseClick(program, Qt::LeftButton);
            QTest::keyClick(program, Qt::Key_Space);
            clickedDuringWait = true;
        });
        QTimer::singleShot(0, &window, [&] { program->click(); });
        QTRY_VERIFY_WITH_TIMEOUT(controller.count(gen2op::kStatus) > pollsBefore, 10000);
        QTest::qWait(300);

        QVERIFY(clickedDuringWait);
        QVERIFY(sinceConnect.elapsed() > 10000);
        QCOMPARE(shownWhileWaiting, QStringLiteral("Waiting for Vantor 58E at 127.0.0.1 to answer: Program output 1"));
        QVERIFY(busyCursorWhileWaiting);
        QVERIFY(!waitLabel(window)->isVisible());
        QVERIFY(QApplication::overrideCursor() == nullptr);

        const std::vector<uint8_t> all = controller.opcodes();
        const std::vector<uint8_t> after(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        QCOMPARE(std::count(after.begin(), after.end(), gen2op::kSetPulseConfig), 2);
        QCOMPARE(std::count(after.begin(), after.end(), gen2op::kStatus), 1);
        QCOMPARE(after.back(), gen2op::kStatus);
        QVERIFY2(window.receivedErrors().isEmpty(), qPrintable(errorSummary(window)));
        QVERIFY(ledShows(window, ":/icons/led_on.png"));
        QCOMPARE(window.openPort(), 25);
    }

    // Connecting to a peer that takes the connection and never answers runs
    // out of time: the window is disconnected, the failure reported, and
    // nothing of the wait is left on screen.
    void connectThatTimesOut()
    {
        const int silent = vantorsim::testing::listen_on_loopback(0, 4);
        QVERIFY(silent >= 0);
        writeTcpPortSetting(vantorsim::testing::bound_port(silent));
        MainWindow window;
        window.show();

        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        connectOver(window, Link::Tcp);
        close(silent);

        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QCOMPARE(window.openPort(), -1);
        QCOMPARE(window.receivedErrors().size(), 1);
        QCOMPARE(window.receivedErrors().first()->source, QStringLiteral("API connect"));
        QVERIFY(statusText(window).startsWith(QStringLiteral("Error ")));
        QVERIFY(ledShows(window, ":/icons/led_red.png"));
        QCOMPARE(child<QAbstractButton>(window, "connectButton")->text(), QStringLiteral("Connect"));
        QVERIFY(!child<QWidget>(window, "programButton")->isEnabled());
        QVERIFY(child<QWidget>(window, "ipBox")->isEnabled());
        QVERIFY(!waitLabel(window)->isVisible());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // A write that is never answered: reported, the previous settings
    // written back, and the window still connected and usable.
    void programThatTimesOut()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        window.show();
        connectOver(window, Link::Tcp);
        WAIT_FOR_CALCULATIONS(window);
        controller.controller().set_fault(gen2op::kSetPulseConfig, {vantorsim::FaultKind::NoAnswer, 0, {}, 1});

        child<QAbstractButton>(window, "programButton")->click();

        QCOMPARE(window.receivedErrors().size(), 1);
        QCOMPARE(window.receivedErrors().first()->source, QStringLiteral("Set channel config"));
        QVERIFY(ledShows(window, ":/icons/led_red.png"));
        QCOMPARE(window.openPort(), 25);
        QVERIFY(child<QWidget>(window, "programButton")->isEnabled());
        QVERIFY(child<QWidget>(window, "op1_group")->isEnabled());
        QCOMPARE(child<QAbstractButton>(window, "connectButton")->text(), QStringLiteral("Disconnect"));
        QVERIFY(!waitLabel(window)->isVisible());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The rollback and output 2 went through after the silent write.
        QCOMPARE(controller.count(gen2op::kSetPulseConfig), 3L);
    }
};

QTEST_MAIN(WaitingTest)
#include "waiting_test.moc"
