// Renders the main window, connected to a simulated controller, to a PNG in
// the build folder so that anyone can look at the layout without a display.
#include "desk_fixture.h"

#include <QtTest>

using namespace desk_test;

class RenderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }

    void rendersTheConnectedWindow()
    {
        SimulatedController controller(Generation::Second);
        controller.gen2().set_active_pulse_config(2, [] {
            vantorsim::Gen2PulseConfig pulse;
            pulse.width = 2500;
            pulse.current = 3.2f;
            pulse.delay = 120;
            return pulse;
        }());
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        connectOver(window, Link::Tcp);
        settle();

        const QString folder = qEnvironmentVariable("DESK_ARTIFACT_DIR", QDir::currentPath());
        const QString path = folder + QStringLiteral("/vantordesk-main-window.png");
        const QPixmap shot = window.grab();
        QVERIFY(!shot.isNull());
        QVERIFY2(shot.save(path), qPrintable(path));
        qInfo("main window rendered to %s", qPrintable(path));
    }
};

QTEST_MAIN(RenderTest)
#include "render_test.moc"
