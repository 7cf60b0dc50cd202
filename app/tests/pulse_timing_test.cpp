// The Pulse Timing window: where the pulses fall for a table of settings,
// what the rendered picture shows, that it follows the editor without a
// controller, and its export.
#include "desk_fixture.h"

#include "pulsetimingwidget.h"
#include "pulsetimingwindow.h"

#include <QDoubleSpinBox>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QtTest>

using namespace desk_test;

namespace {

// A pulsed output with times in microseconds and the current in amperes. Without the last two
// arguments it gives a single pulse.
ChannelConfig pulses(uint16_t delay, uint32_t width, float current, uint32_t repeat = 0, uint32_t offTime = 0)
{
    // The braces zero every field, so those not set below have a known value.
    ChannelConfig cfg{};
    cfg.input = 1;
    cfg.trigger = 1;
    cfg.mode = API_MODE_PULSED;
    cfg.pulseDelay = delay;
    cfg.pulseWidth = width;
    cfg.current = current;
    cfg.repeat = repeat;
    cfg.offTime = offTime;
    return cfg;
}

// Works on its own copy, so the settings passed in stay as they were.
ChannelConfig withMode(ChannelConfig cfg, uint8_t mode)
{
    cfg.mode = mode;
    return cfg;
}

// What Program sends for Setup.
ChannelConfig setupForm()
{
    // Test mode fires every 100 ms and the pulse lasts 100000 µs, so each pulse meets the next and
    // the light never goes off. That makes it Setup, although the mode number is the one for test
    // mode.
    return withMode(pulses(0, 100000, 0.1f), API_MODE_TEST);
}

// Packs each span into a point, x for its begin and y for its end, so that QCOMPARE can compare
// whole lists.
QList<QPointF> spans(const OutputTrace &trace)
{
    QList<QPointF> result;
    for (const TimeSpan &span : trace.light)
        result.append(QPointF(span.begin, span.end));
    return result;
}

// The axis' own linear scale, written out here so that the picture is
// checked against arithmetic it does not share.
double expectedX(const PulseTimingGeometry &g, double micros)
{
    // With a plot from x = 100 to 700 and an axis from -100 to 500 µs, 200 µs falls at 100 + 300 *
    // 600 / 600 = 400.
    return g.plot.left() + (micros - g.start) * g.plot.width() / (g.end - g.start);
}

// First and last column of one row that has exactly this colour.
QPair<int, int> colouredRun(const QImage &image, int y, QRgb colour, int from, int to)
{
    // Both stay -1 when the colour is not found, which callers must check before using the
    // columns.
    int first = -1;
    int last = -1;
    // The bounds are clamped to the image, so callers may add a margin around what they expect.
    // Blended pixels at a smoothed edge do not match, and can make the run slightly shorter than
    // the shape.
    for (int x = std::max(0, from); x <= std::min(image.width() - 1, to); ++x) {
        if (image.pixel(x, y) == colour) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

// The geometry must be asked for with this same size, or its coordinates do not match the rendered
// pixels.
constexpr QSize kPictureSize(800, 400);

QImage render(const PulseTimingWidget &widget, QSize size = kPictureSize)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // One unit of the picture is one pixel of the image, so positions from the geometry serve
    // directly as pixel positions.
    widget.paintPicture(painter, QRectF(QPointF(), QSizeF(size)));
    // Painting has to be finished before the image is handed on.
    painter.end();
    return image;
}

} // namespace

// Lets QtTest carry the type in its data tables. It has to stand at global scope, ahead of the
// first use in a column.
Q_DECLARE_METATYPE(ChannelConfig)
Q_DECLARE_METATYPE(OutputTrace::Kind)

class PulseTimingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }

    // The light column lists begin and end in microseconds after the trigger. It stays empty for
    // Setup and Continuous, whose light is checked against the timeline itself.
    void placesTheLight_data()
    {
        QTest::addColumn<ChannelConfig>("config");
        QTest::addColumn<OutputTrace::Kind>("kind");
        QTest::addColumn<QList<QPointF>>("light");
        using Kind = OutputTrace::Kind;
        // The light begins at 120 and ends at 120 + 2500 = 2620.
        QTest::newRow("one pulse after its delay")
            << pulses(120, 2500, 3.2f) << Kind::Pulses << QList<QPointF>{{120, 2620}};
        // With a single pulse the off time of 500 has nothing to separate and must not show.
        QTest::newRow("a repeat count of 1 is one pulse")
            << pulses(0, 40, 1.0f, 1, 500) << Kind::Pulses << QList<QPointF>{{0, 40}};
        // One pulse and its gap take 100 + 50 = 150, so the pulses begin at 10, 160 and 310.
        QTest::newRow("train: off time between the pulses")
            << pulses(10, 100, 2.0f, 3, 50) << Kind::Pulses << QList<QPointF>{{10, 110}, {160, 260}, {310, 410}};
        QTest::newRow("pulse train mode number")
            << withMode(pulses(0, 5, 1.0f, 2, 5), API_MODE_TRAIN) << Kind::Pulses << QList<QPointF>{{0, 5}, {10, 15}};
        // The internal trigger comes again after 100 ms and starts the pulse again.
        QTest::newRow("test mode fires every 100 ms")
            << withMode(pulses(1000, 30000, 1.0f), API_MODE_TEST) << Kind::Pulses
            << QList<QPointF>{{1000, 31000}, {101000, 131000}};
        // The span is kept with equal ends instead of being dropped, so there is still something
        // to draw.
        QTest::newRow("a zero-length pulse still has its place")
            << pulses(300, 0, 1.0f) << Kind::Pulses << QList<QPointF>{{300, 300}};
        // Far narrower than a pixel each, and too many to list.
        QTest::newRow("billions of pulses are one band")
            << pulses(0, 1, 1.0f, 3000000000u, 1) << Kind::Pulses << QList<QPointF>{{0, 2147483647.0}};
        QTest::newRow("setup: a constant level") << setupForm() << Kind::Setup << QList<QPointF>{};
        QTest::newRow("continuous: on while the gate is")
            << withMode(pulses(0, 100, 2.0f), API_MODE_CONTINUOUS) << Kind::Continuous << QList<QPointF>{};
    }

    void placesTheLight()
    {
        QFETCH(ChannelConfig, config);
        QFETCH(OutputTrace::Kind, kind);
        QFETCH(QList<QPointF>, light);
        // The second output is always Setup, and both rates are 0, meaning not known, so the first
        // output's pulses are what the axis has to fit.
        const PulseTimeline timeline = PulseTimeline::of({OutputTiming{config, 0}, OutputTiming{setupForm(), 0}});
        const OutputTrace &trace = timeline.outputs[0];
        QCOMPARE(trace.kind, kind);
        // The trigger is at 0, and the axis has to show some time before it.
        QVERIFY(timeline.start < 0.0);
        switch (kind) {
        case OutputTrace::Kind::Pulses:
            QCOMPARE(spans(trace), light);
            // Each Pulses row lists at least one span, so last() has something to return. For the
            // band of billions the end is 2147483647, though its pulses and gaps would add up to
            // 5999999999.
            QVERIFY(timeline.end >= light.last().y());
            break;
        case OutputTrace::Kind::Setup:
            // A constant level fills the axis from end to end. The extra parentheses keep the
            // macro from splitting the list at its commas.
            QCOMPARE(spans(trace), (QList<QPointF>{{timeline.start, timeline.end}}));
            break;
        case OutputTrace::Kind::Continuous:
            QCOMPARE(trace.light.size(), 1);
            // The light follows the gate from the trigger on, whatever the pulse width says. The
            // gate has to close before the axis ends, so that the light is seen going off.
            QCOMPARE(trace.light[0].begin, 0.0);
            QCOMPARE(trace.light[0].end, trace.gate.end);
            QVERIFY(trace.gate.end > 0.0 && trace.gate.end < timeline.end);
            break;
        }
    }

    // mustShow is the latest time, in microseconds, that has to fit on the axis. nextTrigger is
    // 1000000 / maxFrequency, so 1000 gives 1000 µs and 10 gives 100000 µs; 0 means that no
    // trigger time is known.
    void scalesTheAxisToWhatMatters_data()
    {
        QTest::addColumn<ChannelConfig>("first");
        QTest::addColumn<quint16>("maxFrequency");
        QTest::addColumn<ChannelConfig>("second");
        QTest::addColumn<double>("mustShow");
        QTest::addColumn<double>("nextTrigger");
        // The next trigger soon after the pulse is part of the picture...
        QTest::newRow("next trigger near") << pulses(0, 500, 5.0f) << quint16(1000) << setupForm() << 1000.0 << 1000.0;
        // ...one far later is only pointed at, or the pulse would vanish.
        QTest::newRow("next trigger far") << pulses(0, 500, 5.0f) << quint16(10) << setupForm() << 500.0 << 100000.0;
        // The pulse ends at 20 + 80 = 100, and without a rate there is no next trigger to report.
        QTest::newRow("rate not known") << pulses(20, 80, 1.0f) << quint16(0) << setupForm() << 100.0 << 0.0;
        // The second output ends at 100 + 4 * 2000 + 3 * 1000 = 11100, far beyond the first
        // output's 50.
        QTest::newRow("the longer output sets the span")
            << pulses(0, 50, 1.0f) << quint16(0) << pulses(100, 2000, 1.0f, 4, 1000) << 11100.0 << 0.0;
        // Twenty pulses with nineteen gaps of the same length last 39 * 100000 = 3900000 µs.
        QTest::newRow("a long train in seconds")
            << pulses(0, 100000, 1.0f, 20, 100000) << quint16(0) << setupForm() << 3900000.0 << 0.0;
    }

    void scalesTheAxisToWhatMatters()
    {
        QFETCH(ChannelConfig, first);
        QFETCH(quint16, maxFrequency);
        QFETCH(ChannelConfig, second);
        QFETCH(double, mustShow);
        QFETCH(double, nextTrigger);
        const PulseTimeline timeline = PulseTimeline::of({OutputTiming{first, maxFrequency}, OutputTiming{second, 0}});
        QCOMPARE(timeline.outputs[0].nextTriggerLimit, nextTrigger);
        // The upper bound keeps the pulses from shrinking to nothing. For the far trigger the axis
        // may reach 750 µs at most, which leaves the trigger at 100000 µs outside.
        QVERIFY2(timeline.end >= mustShow && timeline.end <= 1.5 * mustShow, qPrintable(QString::number(timeline.end)));
        const QVector<double> ticks = timeline.ticks();
        QVERIFY(ticks.size() >= 4 && ticks.size() <= 12);
        // Labelling starts at the trigger, although the axis itself begins before it.
        QCOMPARE(ticks.first(), 0.0);
        // The axis has to end on a tick; the comparison is fuzzy because the steps are
        // floating-point numbers.
        QVERIFY(qFuzzyCompare(ticks.last(), timeline.end));
    }

    void picture_data()
    {
        QTest::addColumn<ChannelConfig>("first");
        QTest::addColumn<ChannelConfig>("second");
        QTest::newRow("two single pulses") << pulses(100, 300, 4.0f) << pulses(0, 150, 2.0f);
        QTest::newRow("a train beside a pulse") << pulses(50, 200, 1.0f, 4, 100) << pulses(400, 500, 3.0f);
        QTest::newRow("setup beside a pulse") << setupForm() << pulses(20, 700, 6.5f);
        // A current of 0 has no height of its own, so this row relies on the least height of two
        // pixels checked below.
        QTest::newRow("test mode beside a zero current")
            << withMode(pulses(0, 40000, 2.0f), API_MODE_TEST) << pulses(5000, 10000, 0.0f);
    }

    // Every stretch of light sits where its times say, as tall as its
    // current says, in its output's colour, and nothing of it spills past
    // either end of the axis.
    void picture()
    {
        QFETCH(ChannelConfig, first);
        QFETCH(ChannelConfig, second);
        PulseTimingWidget widget;
        // At a rate of 500 the first output's next trigger is due after 2000 µs; the second
        // output's rate is not known.
        widget.setOutputs({OutputTiming{first, 500}, OutputTiming{second, 0}});
        const QImage image = render(widget);
        const PulseTimingGeometry g = widget.geometryFor(QSizeF(kPictureSize));
        const double axisLeft = expectedX(g, g.start);
        const double axisRight = expectedX(g, g.end);

        for (int output = 0; output < 2; ++output) {
            const OutputTrace &trace = widget.timeline().outputs[output];
            const QRgb colour = PulseTimingWidget::kOutputColours[output].rgb();
            QVERIFY(!trace.light.isEmpty());
            for (const TimeSpan &span : trace.light) {
                // Only picks the row to look at; the left and right ends are worked out separately
                // from the times.
                const QRectF area = g.lightRect(output, span, trace.current);
                const int y = static_cast<int>(area.center().y());
                // Spans may reach past the axis, and only the part within it is drawn.
                const double left = expectedX(g, std::max(span.begin, g.start));
                // Even the shortest pulse is expected to be at least one pixel wide, or it could
                // not be seen.
                const double right = std::max(expectedX(g, std::min(span.end, g.end)), left + 1.0);
                // The search goes 4 pixels further on both sides, so light that runs past its
                // place is caught instead of being cut off at the expected ends.
                const auto run = colouredRun(image, y, colour, static_cast<int>(left) - 4, static_cast<int>(right) + 4);
                const QString where = QStringLiteral("output %1, %2..%3 µs: found %4..%5, expected %6..%7")
                                          .arg(output + 1)
                                          .arg(span.begin)
                                          .arg(span.end)
                                          .arg(run.first)
                                          .arg(run.second)
                                          .arg(left)
                                          .arg(right);
                // Comes first because a run of -1 would make the distances below meaningless.
                QVERIFY2(run.first >= 0, qPrintable(where));
                // The last column found is part of the run while the expected right edge lies just
                // after it, hence the + 1. The 1.5 pixels allow for rounding and smoothed edges.
                QVERIFY2(std::abs(run.first - left) <= 1.5 && std::abs(run.second + 1 - right) <= 1.5,
                         qPrintable(where));

                // The height: the current against the highest one drawn.
                const QRectF lane = g.lightLane[output];
                // An output at 2 A beside one at 4 A fills half of its lane. The lower limit of
                // two pixels keeps a current of 0 visible.
                const double height = std::max(2.0, lane.height() * trace.current / widget.timeline().highestCurrent);
                // The middle column stays clear of the smoothed left and right edges.
                const int x = (run.first + run.second) / 2;
                // Climbs from the middle row until the colour changes; y grows downwards, so the
                // top belongs at the lane's bottom minus the height.
                int top = y;
                while (top > 0 && image.pixel(x, top - 1) == colour)
                    --top;
                QVERIFY2(std::abs(top - (lane.bottom() - height)) <= 1.5, qPrintable(where));
            }

            // Covers the full width of the image, because the search around each span would miss
            // light drawn far away from it. One pixel beyond either end is allowed for smoothing.
            for (int y = static_cast<int>(g.plot.top()); y < static_cast<int>(g.plot.bottom()); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixel(x, y) == colour && (x < axisLeft - 1 || x > axisRight + 1))
                        QFAIL(qPrintable(QStringLiteral("output %1 drawn at %2,%3, outside the axis %4..%5")
                                             .arg(output + 1)
                                             .arg(x)
                                             .arg(y)
                                             .arg(axisLeft)
                                             .arg(axisRight)));
                }
            }
        }
    }

    // Opened from the end of the Device menu while no controller is
    // connected, it shows what the editor holds and follows each edit.
    void followsTheEditorWithoutAController()
    {
        MainWindow window;
        window.show();
        QAction *open = action(window, "pulseTimingAct");
        QCOMPARE(child<QMenu>(window, "menuDevice")->actions().last(), open);
        QCOMPARE(open->text(), QStringLiteral("Pulse &Timing"));
        open->trigger();
        auto *timing = window.findChild<PulseTimingWindow *>();
        QVERIFY(timing != nullptr);
        QVERIFY(timing->isVisible());
        // A modal window would block the editor that it is meant to follow.
        QVERIFY(!timing->isModal());
        QCOMPARE(timing->windowTitle(), QStringLiteral("Pulse Timing"));

        // The edits come after the window has opened, so matching values prove that it is updated
        // and not just filled once.
        child<QSpinBox>(window, "op1_pd_box")->setValue(200);
        child<QSpinBox>(window, "op1_pw_box")->setValue(350);
        child<QDoubleSpinBox>(window, "op1_curr_box")->setValue(4.5);
        child<QSpinBox>(window, "op1_repeat")->setValue(3);
        child<QSpinBox>(window, "op1_offtime")->setValue(100);
        // Read before the next edit, since an edit may replace the timeline that this refers to.
        const OutputTrace &first = timing->picture()->timeline().outputs[0];
        // 200 + 350 = 550 ends the first pulse, and each further one starts 350 + 100 = 450 later.
        QCOMPARE(spans(first), (QList<QPointF>{{200, 550}, {650, 1000}, {1100, 1450}}));
        QCOMPARE(first.current, 4.5);

        child<QComboBox>(window, "op2_source")->setCurrentIndex(2);
        child<QAbstractButton>(window, "op2_falling")->setChecked(true);
        const OutputTrace &second = timing->picture()->timeline().outputs[1];
        QCOMPARE(second.input, 2);
        QVERIFY(!second.rising);
        child<QComboBox>(window, "op2_mode")->setCurrentIndex(1);
        // Fetched afresh, because the mode was changed after second was taken.
        QCOMPARE(timing->picture()->timeline().outputs[1].kind, OutputTrace::Kind::Setup);

        // Opening it again brings back the same window.
        timing->close();
        // The pointer from the first opening is used again below, so closing may only hide the
        // window and not delete it.
        open->trigger();
        QCOMPARE(window.findChildren<PulseTimingWindow *>().size(), 1);
        QVERIFY(timing->isVisible());
    }

    // Both files show the picture as drawn, pulse for pulse.
    void exportsPngAndSvg()
    {
        PulseTimingWindow timing;
        timing.showOutputs({OutputTiming{pulses(100, 300, 4.0f), 800}, OutputTiming{pulses(0, 150, 2.0f), 0}});
        QTemporaryDir folder;
        // The export uses this size, so geometry asked for with it gives pixel positions in both
        // files.
        const QSize size = timing.picture()->sizeHint();
        const PulseTimingGeometry g = timing.picture()->geometryFor(QSizeF(size));
        const OutputTrace &trace = timing.picture()->timeline().outputs[0];
        const QRectF pulse = g.lightRect(0, trace.light[0], trace.current);
        const QPoint inside = pulse.center().toPoint();
        // Three pixels left of the pulse is past any smoothed edge, and its delay of 100 µs leaves
        // dark space there.
        const QPoint before(static_cast<int>(pulse.left()) - 3, inside.y());
        const QRgb colour = PulseTimingWidget::kOutputColours[0].rgb();

        const QString png = folder.filePath(QStringLiteral("timing.png"));
        // An empty string means success; otherwise it holds the reason for the failure.
        QCOMPARE(timing.exportPicture(png), QString());
        const QImage fromPng(png);
        QCOMPARE(fromPng.size(), size);
        QCOMPARE(fromPng.pixel(inside), colour);
        QVERIFY(fromPng.pixel(before) != colour);

        const QString svg = folder.filePath(QStringLiteral("timing.svg"));
        QCOMPARE(timing.exportPicture(svg), QString());
        // The file name's extension alone selects the format, as both calls are otherwise the
        // same.
        QVERIFY(readFile(svg).contains("<svg"));
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        QImage fromSvg(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it gets a known ground before the drawing is
        // rendered onto it.
        fromSvg.fill(Qt::black);
        QPainter painter(&fromSvg);
        // Scaled to the size of the original, so the points checked in the PNG apply here
        // unchanged.
        renderer.render(&painter, QRectF(QPointF(), QSizeF(size)));
        painter.end();
        QCOMPARE(fromSvg.pixel(inside), colour);
        QVERIFY(fromSvg.pixel(before) != colour);

        // A folder that is not there: a reason, and no file.
        const QString nowhere = folder.filePath(QStringLiteral("missing/timing.png"));
        QVERIFY(!timing.exportPicture(nowhere).isEmpty());
        QVERIFY(!QFileInfo::exists(nowhere));
    }
};

// Supplies main with the application object that widgets need. The include below brings in the
// meta-object code, as the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(PulseTimingTest)
#include "pulse_timing_test.moc"
