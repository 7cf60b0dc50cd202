// A failed checked write makes the library wait two seconds before it rolls
// back.  During that wait the window's events keep flowing, and closing the
// window ends the wait and the program instead of being held up by it, and
// still shuts the port.
#include "desk_fixture.h"

#include "tkcmdset.h"
#include "vantorlib.h"

#include <QWindow>
#include <QtTest>

#include <memory>

using namespace desk_test;

class PumpTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }

    void closingDuringTheRollbackWaitQuits()
    {
        SimulatedController controller(Generation::Second);
        auto owned = std::make_unique<MainWindow>();
        MainWindow &window = *owned;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        connectOver(window, Link::Tcp);
        WAIT_FOR_CALCULATIONS(window);
        controller.controller().set_fault(gen2op::kSetPulseConfig,
                                          {vantorsim::FaultKind::ErrorResponse, TKPULSE_MAX_CURRENT_ERR, {}, 1});

        // Ticks while Program is inside the library prove that events flow.
        int ticksDuringProgram = 0;
        bool programming = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ticksDuringProgram += programming ? 1 : 0; });
        ticker.start(50);

        QElapsedTimer clock;
        qint64 programReturnedAt = -1;
        QTimer::singleShot(0, &window, [&] {
            // As the window manager does when the user closes the window.
            QTimer::singleShot(500, &window, [&] { window.windowHandle()->close(); });
            clock.start();
            programming = true;
            child<QAbstractButton>(window, "programButton")->click();
            programming = false;
            programReturnedAt = clock.elapsed();
        });
        // A lost quit would leave the event loop running for good; end it
        // here so that the failure shows instead of a hung test.
        bool quitLost = false;
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            quitLost = true;
            QCoreApplication::quit();
        });
        rescue.start(5000);
        const int exitCode = QCoreApplication::exec();
        const qint64 quitAt = clock.elapsed();
        rescue.stop();

        QVERIFY(!quitLost);
        QVERIFY(!window.isVisible());
        QCOMPARE(exitCode, 0);
        QVERIFY(programReturnedAt >= 0);
        // The close comes 500 ms in; without it the wait alone lasts 2000 ms.
        QVERIFY2(programReturnedAt >= 400 && programReturnedAt < 1800, qPrintable(QString::number(programReturnedAt)));
        QVERIFY2(quitAt < 1800, qPrintable(QString::number(quitAt)));
        QVERIFY2(ticksDuringProgram >= 3, qPrintable(QString::number(ticksDuringProgram)));
        QCOMPARE(window.receivedErrors().size(), 1);
        QCOMPARE(window.receivedErrors().first()->source, QStringLiteral("Set channel config"));

        // Closed during a wait, the window still holds its port; going, it
        // shuts it, so that no connection outlives the program.
        QVERIFY(window.openPort() >= 0);
        const auto port = static_cast<uint8_t>(window.openPort());
        QCOMPARE(api_get_status(port), uint16_t{0});
        owned.reset();
        QVERIFY(api_get_status(port) != 0);
    }
};

QTEST_MAIN(PumpTest)
#include "pump_test.moc"
