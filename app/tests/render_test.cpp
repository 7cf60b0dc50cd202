// Renders the main window, connected to a simulated controller, to a PNG in
// the build folder so that anyone can look at the layout without a display,
// and checks what a person looking at it would see first.
#include "desk_fixture.h"

#include <QGroupBox>
#include <QImage>
#include <QtTest>

using namespace desk_test;

namespace {

// A window that failed to paint comes out as one flat colour.
int colourCount(const QImage &image, int atMost)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < atMost; ++y)
        for (int x = 0; x < image.width() && colours.size() < atMost; ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace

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
        WAIT_FOR_CALCULATIONS(window);

        const QString folder = qEnvironmentVariable("DESK_ARTIFACT_DIR", QDir::currentPath());
        const QString path = folder + QStringLiteral("/vantordesk-main-window.png");
        const QPixmap shot = window.grab();
        QVERIFY(!shot.isNull());
        QVERIFY2(shot.save(path), qPrintable(path));
        qInfo("main window rendered to %s", qPrintable(path));

        QCOMPARE(window.windowTitle(), QStringLiteral("Vantor 58E Control"));
        QCOMPARE(shot.size() / shot.devicePixelRatio(), window.size());
        QVERIFY2(window.width() >= window.minimumSizeHint().width()
                     && window.height() >= window.minimumSizeHint().height(),
                 "the layout does not fit the window");
        const QImage image = QImage(path);
        QCOMPARE(image.size(), shot.size());
        QVERIFY2(colourCount(image, 16) >= 16, "the window rendered (nearly) blank");

        // Both outputs show up enabled, each named after its light head.
        for (const char *name : {"op1_group", "op2_group"}) {
            const auto *group = child<QGroupBox>(window, name);
            QVERIFY2(group->isVisible() && group->isEnabled(), name);
            QVERIFY2(group->title().contains(QLatin1Char('[')), qPrintable(group->title()));
        }
    }
};

QTEST_MAIN(RenderTest)
#include "render_test.moc"
