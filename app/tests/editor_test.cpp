// The output editors connected to a simulated controller: the limit rule of
// the boxes, the debounced limit calculations, Program and Test as the
// controller receives them, and the Setup form written and read back.
#include "desk_fixture.h"

#include "mydoubleslider.h"
#include "pulsescalespinner.h"
#include "tkcmdset.h"
#include "vantorlib.h"

#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

using namespace desk_test;

namespace {

// A pulse the default light head takes at any current up to its rating.
vantorsim::Gen2PulseConfig shortPulse(float current)
{
    vantorsim::Gen2PulseConfig pulse;
    pulse.width = 100;
    pulse.current = current;
    pulse.trigger = 1;
    pulse.edge = 1;
    return pulse;
}

// The settings a user programs; the controller's own computed figures and
// spare fields stay out of the comparison.
bool sameSettings(const vantorsim::Gen2PulseConfig &a, const vantorsim::Gen2PulseConfig &b)
{
    return a.width == b.width && a.delay == b.delay && a.off_time == b.off_time && a.repeat == b.repeat
           && a.current == b.current && a.mode == b.mode && a.trigger == b.trigger && a.edge == b.edge;
}

} // namespace

class EditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }

    void currentAboveTheLimitIsClamped()
    {
        SimulatedController controller(Generation::Second);
        vantorsim::Gen2HeadRatings ratings;
        ratings.max_current = 12.5f;
        controller.gen2().set_head_ratings(1, ratings);
        controller.gen2().set_active_pulse_config(1, shortPulse(0.5f));
        MainWindow window;
        connectOver(window, Link::Tcp);
        WAIT_FOR_CALCULATIONS(window);
        QCOMPARE(window.currentLimit(1), 12.5f);
        auto *scale = child<PulseScaleSpinner>(window, "op1_curr_scale");
        auto *slider = child<MyDoubleSlider>(window, "op1_curr_slider");
        auto *box = child<QDoubleSpinBox>(window, "op1_curr_box");
        QCOMPARE(scale->value(), 1);

        box->setValue(20.0);
        QCOMPARE(box->value(), 12.5);
        QCOMPARE(scale->value(), 25);
        QCOMPARE(slider->maximum(), 25000);
        QCOMPARE(slider->value(), 12500);
        QVERIFY(ledShows(window, ":/icons/led_unsaved.png"));

        // A value with three decimals lands on the slider exactly.
        box->setValue(1.001);
        QCOMPARE(slider->value(), 1001);
        QCOMPARE(box->value(), 1.001);
    }

    // A burst of width edits runs one calculation, with the last width, after
    // the user pauses; the result limits the current box.
    void widthEditsRecalculateTheCurrentLimitOnce()
    {
        SimulatedController controller(Generation::Second);
        controller.gen2().set_active_pulse_config(1, shortPulse(18.0f));
        MainWindow window;
        connectOver(window, Link::Tcp);
        WAIT_FOR_CALCULATIONS(window);
        controller.controller().clear_log();

        auto *width = child<QSpinBox>(window, "op1_pw_box");
        for (int value : {600, 700, 800, 900, 2000})
            width->setValue(value);
        QCOMPARE(controller.count(gen2op::kCalcMaxCurrent), 0L);
        WAIT_FOR_CALCULATIONS(window);
        QCOMPARE(controller.count(gen2op::kCalcMaxCurrent), 1L);

        // 20 A rated for 500 us: at 2000 us the head takes half of it.
        QCOMPARE(window.currentLimit(1), 10.0f);
        QCOMPARE(child<QDoubleSpinBox>(window, "op1_curr_box")->value(), 10.0);
        QVERIFY(child<QLabel>(window, "op1_maxfreq")->text().endsWith(QLatin1String(" Hz")));

        // A limit of a few milliamperes means nothing useful: it is ignored.
        vantorsim::Gen2HeadRatings tiny;
        tiny.max_current = 0.005f;
        controller.gen2().set_head_ratings(1, tiny);
        width->setValue(400);
        WAIT_FOR_CALCULATIONS(window);
        QCOMPARE(window.currentLimit(1), 10.0f);
        QCOMPARE(child<QDoubleSpinBox>(window, "op1_curr_box")->value(), 10.0);
    }

    // With the width favoured, current edits limit the width instead.
    void currentEditsLimitTheWidthWhenWidthIsFavoured()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        action(window, "proTimingAct")->trigger();
        connectOver(window, Link::Tcp);
        WAIT_FOR_CALCULATIONS(window);
        child<QSpinBox>(window, "op1_pw_box")->setValue(5000);
        child<QDoubleSpinBox>(window, "op1_curr_box")->setValue(10.0);
        WAIT_FOR_CALCULATIONS(window);
        // 20 A for 500 us: at 10 A the head takes four times as long.
        QCOMPARE(window.widthLimit(1), 2000u);
        QCOMPARE(child<QSpinBox>(window, "op1_pw_box")->value(), 2000);
    }

    // A stored current at its limit (20 A for 500 us gives 6.32456 A at
    // 5000 us) shows rounded down, so neither priority clips the stored width
    // and Program never sends more than the limit.
    void storedValuesAtTheLimitReadBackUnchanged_data()
    {
        QTest::addColumn<bool>("widthFavoured");
        QTest::newRow("current favoured") << false;
        QTest::newRow("width favoured") << true;
    }

    void storedValuesAtTheLimitReadBackUnchanged()
    {
        QFETCH(bool, widthFavoured);
        SimulatedController controller(Generation::Second);
        vantorsim::Gen2PulseConfig pulse = shortPulse(6.3245553f);
        pulse.width = 5000;
        controller.gen2().set_active_pulse_config(1, pulse);
        MainWindow window;
        if (widthFavoured)
            action(window, "proTimingAct")->trigger();
        connectOver(window, Link::Tcp);
        WAIT_FOR_CALCULATIONS(window);
        QCOMPARE(child<QSpinBox>(window, "op1_pw_box")->value(), 5000);
        QCOMPARE(child<QDoubleSpinBox>(window, "op1_curr_box")->value(), 6.324);
        QVERIFY(ledShows(window, ":/icons/led_on.png"));
        QVERIFY2(window.receivedErrors().isEmpty(), qPrintable(errorSummary(window)));

        child<QAbstractButton>(window, "programButton")->click();
        QVERIFY(controller.gen2().active_pulse_config(1).current <= window.currentLimit(1));
        QCOMPARE(controller.gen2().active_pulse_config(1).width, 5000u);
    }

    void programWritesOnceOnTheSecondGeneration()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        connectOver(window, Link::Usb);
        WAIT_FOR_CALCULATIONS(window);
        child<QSpinBox>(window, "op1_pw_box")->setValue(300);
        child<QDoubleSpinBox>(window, "op1_curr_box")->setValue(2.5);
        child<QSpinBox>(window, "op1_pd_box")->setValue(40);
        child<QRadioButton>(window, "op1_falling")->setChecked(true);
        child<QComboBox>(window, "op1_source")->setCurrentIndex(2);
        WAIT_FOR_CALCULATIONS(window);
        controller.controller().clear_log();

        child<QAbstractButton>(window, "programButton")->click();
        QCOMPARE(controller.count(gen2op::kSetPulseConfig), 2L);
        QCOMPARE(controller.count(gen2op::kSavePulseConfig), 2L);
        QVERIFY(ledShows(window, ":/icons/led_on.png"));
        QVERIFY2(window.receivedErrors().isEmpty(), qPrintable(errorSummary(window)));

        const vantorsim::Gen2PulseConfig active = controller.gen2().active_pulse_config(1);
        QCOMPARE(active.width, 300u);
        QCOMPARE(active.current, 2.5f);
        QCOMPARE(active.delay, 40u);
        QVERIFY(sameSettings(active, controller.gen2().default_pulse_config(1)));
    }

    // The first generation takes the active settings, then the defaults.
    void programWritesActiveThenDefaultsOnTheFirstGeneration()
    {
        SimulatedController controller(Generation::First);
        MainWindow window;
        connectOver(window, Link::Tcp);
        WAIT_FOR_CALCULATIONS(window);
        child<QSpinBox>(window, "op2_pw_box")->setValue(250);
        WAIT_FOR_CALCULATIONS(window);
        controller.controller().clear_log();

        child<QAbstractButton>(window, "programButton")->click();
        QVERIFY2(window.receivedErrors().isEmpty(), qPrintable(errorSummary(window)));
        QVERIFY(ledShows(window, ":/icons/led_on.png"));
        QCOMPARE(controller.gen1().output(2).width, 250u);

        const std::vector<uint8_t> opcodes = controller.opcodes();
        const auto firstPulse = std::find(opcodes.begin(), opcodes.end(), gen1op::kSetPulse);
        const auto firstStore = std::find(opcodes.begin(), opcodes.end(), gen1op::kWriteEeprom);
        QVERIFY(firstPulse != opcodes.end());
        QVERIFY(firstStore != opcodes.end());
        QVERIFY(firstPulse < firstStore);
    }

    // An output that was not read at connection is not written.
    void programSkipsAnOutputThatWasNotRead()
    {
        SimulatedController controller(Generation::Second);
        controller.gen2().set_head_attached(2, false);
        const vantorsim::Gen2PulseConfig before = controller.gen2().active_pulse_config(2);
        MainWindow window;
        connectOver(window, Link::Tcp);
        WAIT_FOR_CALCULATIONS(window);
        controller.controller().clear_log();

        child<QAbstractButton>(window, "programButton")->click();
        QCOMPARE(controller.count(gen2op::kSavePulseConfig), 1L);
        QVERIFY(sameSettings(controller.gen2().active_pulse_config(2), before));
    }

    // Setup goes to the controller in its stored form and is recognised in
    // it at the next connection.
    void setupIsWrittenAndReadBack()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        connectOver(window, Link::Tcp);
        WAIT_FOR_CALCULATIONS(window);
        child<QComboBox>(window, "op2_mode")->setCurrentIndex(1);
        child<QAbstractButton>(window, "programButton")->click();
        QVERIFY2(window.receivedErrors().isEmpty(), qPrintable(errorSummary(window)));

        // As the library reads it back from the controller.
        ChannelConfig written{};
        QCOMPARE(api_get_channel_config(static_cast<uint8_t>(window.openPort()), 2, API_CONFIG_ACTIVE, &written),
                 uint16_t{0});
        // The library keeps the constant low light in the controller's
        // alignment form and reports it as continuous.
        QCOMPARE(written.mode, uint8_t{API_MODE_CONTINUOUS});
        QCOMPARE(written.pulseWidth, 100000u);
        QCOMPARE(written.current, 0.1f);
        QCOMPARE(written.pulseDelay, uint16_t{0});
        QCOMPARE(written.offTime, 0u);
        QCOMPARE(written.repeat, 0u);
        QVERIFY(sameSettings(controller.gen2().active_pulse_config(2), controller.gen2().default_pulse_config(2)));
        QVERIFY(!ownEnabled(window, "op2_pw_box"));

        child<QAbstractButton>(window, "connectButton")->click();
        connectOver(window, Link::Tcp);
        QCOMPARE(child<QComboBox>(window, "op2_mode")->currentIndex(), 1);
        for (const char *name :
             {"op2_curr_box", "op2_pw_slider", "op2_pd_scale", "op2_repeat", "op2_rising", "op2_source", "op2_test"})
            QVERIFY2(!ownEnabled(window, name), name);
        QVERIFY(child<QWidget>(window, "op1_test")->isEnabled());
    }

    void failedProgramIsReported()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        connectOver(window, Link::Tcp);
        WAIT_FOR_CALCULATIONS(window);
        controller.controller().set_fault(gen2op::kSetPulseConfig,
                                          {vantorsim::FaultKind::ErrorResponse, TKPULSE_MAX_CURRENT_ERR, {}, 1});
        child<QAbstractButton>(window, "programButton")->click();
        QCOMPARE(window.receivedErrors().size(), 1);
        QCOMPARE(window.receivedErrors().first()->source, QStringLiteral("Set channel config"));
        QCOMPARE(window.receivedErrors().first()->code, quint16{TKPULSE_MAX_CURRENT_ERR});
        QVERIFY(ledShows(window, ":/icons/led_red.png"));
    }

    void testFiresOneOutput()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        connectOver(window, Link::Tcp);
        WAIT_FOR_CALCULATIONS(window);
        child<QAbstractButton>(window, "op2_test")->click();
        QCOMPARE(controller.gen2().trigger_count(2), 1u);
        QCOMPARE(controller.gen2().trigger_count(1), 0u);
        QCOMPARE(controller.count(gen2op::kTrigger), 1L);

        controller.controller().set_fault(gen2op::kTrigger,
                                          {vantorsim::FaultKind::ErrorResponse, TKCMDPR_BAD_MSG_TYPE_ERR, {}, -1});
        child<QAbstractButton>(window, "op1_test")->click();
        QCOMPARE(window.receivedErrors().size(), 1);
        QCOMPARE(window.receivedErrors().first()->source, QStringLiteral("Trigger output 1"));
    }
};

QTEST_MAIN(EditorTest)
#include "editor_test.moc"
