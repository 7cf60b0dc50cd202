// A failed checked write makes the library wait two seconds before it rolls
// back.  During that wait the window's events keep flowing, and a quit ends
// the wait and the program instead of being held up by it.
#include "desk_fixture.h"

#include "tkcmdset.h"

#include <QtTest>

using namespace desk_test;

class PumpTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }

    void quitDuringTheRollbackWaitQuits()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        connectOver(window, Link::Tcp);
        settle();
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
            QTimer::singleShot(500, qApp, &QCoreApplication::quit);
            clock.start();
            programming = true;
            child<QAbstractButton>(window, "programButton")->click();
            programming = false;
            programReturnedAt = clock.elapsed();
        });
        const int exitCode = QCoreApplication::exec();
        const qint64 quitAt = clock.elapsed();

        QCOMPARE(exitCode, 0);
        QVERIFY(programReturnedAt >= 0);
        // The quit comes 500 ms in; without it the wait alone lasts 2000 ms.
        QVERIFY2(programReturnedAt >= 400 && programReturnedAt < 1800, qPrintable(QString::number(programReturnedAt)));
        QVERIFY2(quitAt < 1800, qPrintable(QString::number(quitAt)));
        QVERIFY2(ticksDuringProgram >= 3, qPrintable(QString::number(ticksDuringProgram)));
        QCOMPARE(window.receivedErrors().size(), 1);
        QCOMPARE(window.receivedErrors().first()->source, QStringLiteral("Set channel config"));
    }
};

QTEST_MAIN(PumpTest)
#include "pump_test.moc"
