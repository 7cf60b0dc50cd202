/*
 * Checks two input widgets on their own, without the main window: a slider whose whole-number
 * position counts thousandths and is reported as a double, and a spin box that steps through a
 * list of scales instead of by one. The tests set the limits or scales before the value, because
 * Qt clamps a value to the range in force. Where signals matter, a spy is attached just before the
 * change under test, so that setting up is not counted. The table-driven tests run once per row of
 * the _data function with the same name.
 */
#include "mydoubleslider.h"
#include "pulsescalespinner.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// The lists are in ascending order. Their first and last entries become the spin box's limits, and
// the expected steps below count positions in them.
const QList<int> kCurrentScales{1, 2, 5, 10, 25, 50};
const QList<int> kWidthScales{50, 100, 250, 500, 1000, 2500, 5000, 10000, 25000, 50000, 100000};
const QList<int> kDelayScales{50, 100, 250, 500, 1000};

} // namespace

class WidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void sliderReportsThousandths_data();
    void sliderReportsThousandths();
    void sliderLimitsAreInWholeUnits();
    void sliderReportsUserMoves();

    void spinnerSteps_data();
    void spinnerSteps();
    void spinnerKeysAndTypedText();
    void spinnerShowsPrefix();
    void setScalesSetsLimits();
    void ensureCovers_data();
    void ensureCovers();
    void emptyScaleListLeavesValue();
};

void WidgetsTest::sliderReportsThousandths_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("reported");

    QTest::newRow("1234 reads 1.234") << 0 << 1234 << 1.234;
    // Starts from 500 because setting 0 on a slider already at 0 changes nothing and would send no
    // signal.
    QTest::newRow("back to 0") << 500 << 0 << 0.0;
    QTest::newRow("one thousandth") << 0 << 1 << 0.001;
    QTest::newRow("full scale 50") << 0 << 50000 << 50.0;
}

void WidgetsTest::sliderReportsThousandths()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, reported);

    MyDoubleSlider slider;
    // In whole units, so positions up to 50000 are allowed; the "full scale 50" row needs exactly
    // that.
    slider.setMax(50);
    slider.setValue(from);
    QSignalSpy spy(&slider, &MyDoubleSlider::dValueChanged);

    slider.setValue(to);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), reported);
}

void WidgetsTest::sliderLimitsAreInWholeUnits()
{
    MyDoubleSlider slider;
    QCOMPARE(slider.minimum(), 0);

    slider.setMax(25);
    QCOMPARE(slider.maximum(), 25000);

    QSignalSpy spy(&slider, &MyDoubleSlider::dValueChanged);
    // Beyond the maximum, so the position stops at 25000, and the one signal carries the clamped
    // 25.0, not 30.0.
    slider.setValue(30000);
    QCOMPARE(slider.value(), 25000);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), 25.0);

    slider.setMin(2);
    QCOMPARE(slider.minimum(), 2000);

    // A limit too large for an int position saturates instead of wrapping.
    slider.setMax(5000000);
    // 5000000 units would be 5000000000 thousandths, more than an int holds. The result is the
    // largest whole unit that fits: 2147483 times 1000.
    QCOMPARE(slider.maximum(), 2147483000);
}

void WidgetsTest::sliderReportsUserMoves()
{
    MyDoubleSlider slider;
    slider.setMax(10);
    slider.setValue(5000);
    QSignalSpy spy(&slider, &MyDoubleSlider::dValueChanged);

    // One key press moves the slider by one position, a thousandth: 5000 becomes 5001, reported as
    // 5.001.
    QTest::keyClick(&slider, Qt::Key_Up);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), 5.001);
}

void WidgetsTest::spinnerSteps_data()
{
    QTest::addColumn<QList<int>>("scales");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("expected");

    QTest::newRow("up from 5") << kCurrentScales << 5 << 1 << 10;
    QTest::newRow("down from 5") << kCurrentScales << 5 << -1 << 2;
    // 5 is the third of six scales, and ten further would be past the end. The step is then
    // dropped, not cut short at 50.
    QTest::newRow("page up from 5 would leave the list") << kCurrentScales << 5 << 10 << 5;
    QTest::newRow("up from the top") << kCurrentScales << 50 << 1 << 50;
    QTest::newRow("down from the bottom") << kCurrentScales << 1 << -1 << 1;
    QTest::newRow("typed 7 up") << kCurrentScales << 7 << 1 << 10;
    // A value between scales counts as the next lower one. 7 stands for 5, so one down is 2 and
    // one up is 10, and a step past the end settles on 5 itself.
    QTest::newRow("typed 7 down") << kCurrentScales << 7 << -1 << 2;
    QTest::newRow("typed 7 past the end falls back to 5") << kCurrentScales << 7 << 10 << 5;
    QTest::newRow("width two up") << kWidthScales << 250 << 2 << 1000;
    // The width list has eleven entries, so a page of ten steps goes exactly from one end to the
    // other.
    QTest::newRow("width page down to the first") << kWidthScales << 100000 << -10 << 50;
    QTest::newRow("width page up from the first") << kWidthScales << 50 << 10 << 100000;
    QTest::newRow("delay typed 999 up") << kDelayScales << 999 << 1 << 1000;
}

void WidgetsTest::spinnerSteps()
{
    QFETCH(QList<int>, scales);
    QFETCH(int, start);
    QFETCH(int, steps);
    QFETCH(int, expected);

    PulseScaleSpinner spinner;
    spinner.setScales(scales);
    spinner.setValue(start);

    spinner.stepBy(steps);

    QCOMPARE(spinner.value(), expected);
}

// The user's ways in: typed text that is not a scale, arrow and page keys.
void WidgetsTest::spinnerKeysAndTypedText()
{
    PulseScaleSpinner spinner;
    spinner.setScales(kCurrentScales);
    spinner.setValue(5);
    QSignalSpy spy(&spinner, qOverload<int>(&QSpinBox::valueChanged));

    QTest::keyClick(&spinner, Qt::Key_PageUp);
    QCOMPARE(spinner.value(), 5);
    QCOMPARE(spy.count(), 0);

    QTest::keyClick(&spinner, Qt::Key_Up);
    QCOMPARE(spinner.value(), 10);
    QCOMPARE(spy.count(), 1);

    // Typed text now stays pending and is not taken over with each key, so the arrow key meets a 7
    // that is not yet the value.
    spinner.setKeyboardTracking(false);
    spinner.selectAll();
    QTest::keyClicks(&spinner, QStringLiteral("7"));
    QTest::keyClick(&spinner, Qt::Key_Down);
    // Shows that the step starts from the typed 7. From the earlier value 10, one down would have
    // been 5.
    QCOMPARE(spinner.value(), 2);

    spinner.selectAll();
    QTest::keyClicks(&spinner, QStringLiteral("7"));
    QTest::keyClick(&spinner, Qt::Key_Up);
    // Likewise, one up from the earlier value 2 would have been 5, not 10.
    QCOMPARE(spinner.value(), 10);
}

void WidgetsTest::spinnerShowsPrefix()
{
    PulseScaleSpinner spinner;
    spinner.setScales(kDelayScales);
    spinner.setValue(250);

    QCOMPARE(spinner.prefix(), QStringLiteral("Scale "));
    QCOMPARE(spinner.text(), QStringLiteral("Scale 250"));
}

void WidgetsTest::setScalesSetsLimits()
{
    PulseScaleSpinner spinner;
    QSignalSpy spy(&spinner, qOverload<int>(&QSpinBox::valueChanged));

    spinner.setScales(kCurrentScales);

    QCOMPARE(spinner.minimum(), 1);
    QCOMPARE(spinner.maximum(), 50);
    QCOMPARE(spinner.value(), 1);
    // The new minimum of 1 lifts the value a fresh spin box starts with, which accounts for the
    // single signal.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spinner.scales(), kCurrentScales);

    spinner.setValue(50);
    spinner.setScales(kDelayScales);
    QCOMPARE(spinner.minimum(), 50);
    QCOMPARE(spinner.maximum(), 1000);
    // 50 is the top of the old list and the bottom of the new one, so it survives the change of
    // limits.
    QCOMPARE(spinner.value(), 50);
}

// The value rises to the smallest scale that is at least the wanted one, and only if it is below
// the wanted one now. 250 asked for 300 goes to 500; asked for 200 it stays. A wish above the
// whole list gets the largest scale.
void WidgetsTest::ensureCovers_data()
{
    QTest::addColumn<QList<int>>("scales");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("expected");

    QTest::newRow("300 needs 500") << kDelayScales << 250 << 300 << 500;
    QTest::newRow("2000 gets the largest") << kDelayScales << 250 << 2000 << 1000;
    QTest::newRow("200 is already held") << kDelayScales << 250 << 200 << 250;
    QTest::newRow("equal is held") << kDelayScales << 250 << 250 << 250;
    QTest::newRow("exact scale") << kDelayScales << 50 << 1000 << 1000;
    QTest::newRow("never lowers") << kDelayScales << 1000 << 60 << 1000;
    QTest::newRow("current 3 needs 5") << kCurrentScales << 1 << 3 << 5;
    // The typed 7 is below 8, so the value moves up to 10, the first scale that covers it.
    QTest::newRow("between scales typed") << kCurrentScales << 7 << 8 << 10;
}

void WidgetsTest::ensureCovers()
{
    QFETCH(QList<int>, scales);
    QFETCH(int, start);
    QFETCH(int, wanted);
    QFETCH(int, expected);

    PulseScaleSpinner spinner;
    spinner.setScales(scales);
    spinner.setValue(start);

    spinner.ensureCovers(wanted);

    QCOMPARE(spinner.value(), expected);
}

// Without scales there is nothing to step to, so steps in both directions, a wish to cover 50 and
// setting an empty list must all leave the 3 alone. An ordinary spin box would have gone to 4 at
// the first step.
void WidgetsTest::emptyScaleListLeavesValue()
{
    PulseScaleSpinner spinner;
    spinner.setValue(3);

    spinner.stepBy(1);
    QCOMPARE(spinner.value(), 3);
    spinner.stepBy(-1);
    QCOMPARE(spinner.value(), 3);
    spinner.ensureCovers(50);
    QCOMPARE(spinner.value(), 3);
    spinner.setScales({});
    QCOMPARE(spinner.value(), 3);
}

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
