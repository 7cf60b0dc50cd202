// The output editors: keeping slider, box and scale in step, holding current
// and pulse width inside the light head's limits, coupling the trigger edges
// of outputs on the same input, and Program and Test.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "messagepump.h"
#include "vantorlib.h"

#include <QDoubleSpinBox>
#include <QtMath>

#include <cmath>

namespace {

constexpr float kUnlimitedCurrent = 50.0f;
constexpr quint32 kUnlimitedWidth = 100000;
// A calculated current limit this small means the calculation had nothing to
// go on; keeping the old limit is better than pinning the box near zero.
constexpr float kSmallestCurrentLimit = 0.01f;

// The current box has three decimals, so its value in thousandths is a whole
// number; rounding keeps 1.001 A from becoming 1000 mA through the binary
// representation of the decimal.
int thousandths(double amperes)
{
    return qRound(amperes * 1000.0);
}

// The largest value the box can show that is not above limit.  Rounding to
// the nearest would show 6.325 for a limit of 6.32456 A, which Program would
// then send and the width limit would be computed from.
double highestShownBelow(const QDoubleSpinBox *box, double limit)
{
    const double scale = std::pow(10.0, box->decimals());
    return std::floor(limit * scale) / scale;
}

} // namespace

void MainWindow::currentBoxChanged(int output, double value)
{
    if (!isConnected)
        return;
    const OutputControls &c = controls(output);
    const double limit = maxCurrent[output - 1];
    if (value > limit) {
        value = highestShownBelow(c.currBox, limit);
        c.currBox->setValue(value);
    }
    c.currScale->ensureCovers(qCeil(value));
    c.currSlider->setValue(thousandths(value));
    showLed(":/icons/led_unsaved.png");
}

void MainWindow::holdCurrentBelow(int output, float limit)
{
    QDoubleSpinBox *box = controls(output).currBox;
    if (box->value() > static_cast<double>(limit))
        box->setValue(highestShownBelow(box, static_cast<double>(limit)));
}

void MainWindow::widthBoxChanged(int output, int value)
{
    if (!isConnected)
        return;
    const OutputControls &c = controls(output);
    const quint32 limit = maxWidth[output - 1];
    if (static_cast<quint32>(value) > limit) {
        value = static_cast<int>(limit);
        c.pwBox->setValue(value);
    }
    c.pwScale->ensureCovers(value);
    c.pwSlider->setValue(value);
    showLed(":/icons/led_unsaved.png");
}

void MainWindow::delayBoxChanged(int output, int value)
{
    if (!isConnected)
        return;
    const OutputControls &c = controls(output);
    c.pdScale->ensureCovers(value);
    c.pdSlider->setValue(value);
    showLed(":/icons/led_unsaved.png");
}

// A slider dragged past what its box accepted (range or limit) snaps back to
// the box when released.
void MainWindow::pullBackCurrentSlider(int output)
{
    const OutputControls &c = controls(output);
    const int accepted = thousandths(c.currBox->value());
    if (c.currSlider->value() > accepted)
        c.currSlider->setValue(accepted);
}

void MainWindow::pullBackWidthSlider(int output)
{
    const OutputControls &c = controls(output);
    if (c.pwSlider->value() > c.pwBox->value())
        c.pwSlider->setValue(c.pwBox->value());
}

void MainWindow::setPrioritizeCurrent(bool prioritize)
{
    prioritizeCurrent = prioritize;
    for (int output = 1; output <= 2; ++output) {
        const size_t i = static_cast<size_t>(output - 1);
        if (prioritize) {
            controls(output).pwBox->setMaximum(static_cast<int>(kUnlimitedWidth));
            maxWidth[i] = kUnlimitedWidth;
        } else {
            controls(output).currBox->setMaximum(static_cast<double>(kUnlimitedCurrent));
            maxCurrent[i] = kUnlimitedCurrent;
        }
    }
}

void MainWindow::recalcFromWidth(int output)
{
    if (!isConnected)
        return;
    // A calculation that lands inside another call's wait would interleave
    // with it on the same port; run it once that call is done.
    if (MessagePump::waiting()) {
        widthRecalcTimer[output - 1].start();
        return;
    }
    const OutputControls &c = controls(output);
    const quint32 width = static_cast<quint32>(c.pwBox->value());
    const float current = static_cast<float>(c.currBox->value());

    if (prioritizeCurrent) {
        float limit = 0.0f;
        const quint16 status = api_calc_max_current(apiPort(), static_cast<uint8_t>(output), width, &limit);
        if (status != 0) {
            reportError(status, QStringLiteral("Calc max current"));
        } else if (limit > kSmallestCurrentLimit) {
            maxCurrent[output - 1] = limit;
            holdCurrentBelow(output, limit);
        }
    }
    showMaxFrequency(output, width, current);
}

void MainWindow::recalcFromCurrent(int output)
{
    if (!isConnected)
        return;
    if (MessagePump::waiting()) {
        currentRecalcTimer[output - 1].start();
        return;
    }
    const OutputControls &c = controls(output);
    const float current = static_cast<float>(c.currBox->value());

    if (!prioritizeCurrent) {
        uint32_t limit = 0;
        const quint16 status = api_calc_max_width(apiPort(), static_cast<uint8_t>(output), current, &limit);
        if (status != 0) {
            reportError(status, QStringLiteral("Calc max width"));
        } else {
            maxWidth[output - 1] = limit;
            if (static_cast<quint32>(c.pwBox->value()) > limit)
                c.pwBox->setValue(static_cast<int>(qMin<quint32>(limit, kUnlimitedWidth)));
        }
    }
    showMaxFrequency(output, static_cast<quint32>(c.pwBox->value()), current);
}

void MainWindow::showMaxFrequency(int output, quint32 width, float current)
{
    uint16_t frequency = 0;
    const quint16 status =
        api_calc_max_freq(apiPort(), static_cast<uint8_t>(output), width, current, &frequency);
    if (status != 0) {
        reportError(status, QStringLiteral("Calc max frequency"));
        return;
    }
    controls(output).maxFreq->setText(tr("%1 Hz").arg(frequency));
}

// Two outputs on the same trigger input always fire on the same edge: the
// output just moved onto a shared input takes the edge of the other one.
void MainWindow::sourceChanged(int output, int index)
{
    const int other = 3 - output;
    if (index > 0 && controls(other).source->currentIndex() == index)
        setEdge(output, controls(other).rising->isChecked());
    setUnsaved();
}

void MainWindow::risingToggled(int output, bool rising)
{
    const int other = 3 - output;
    const int source = controls(output).source->currentIndex();
    if (source >= 1 && source == controls(other).source->currentIndex())
        setEdge(other, rising);
    setUnsaved();
}

// Radio buttons of one group cannot be unchecked directly; checking the
// partner is what moves the edge.
void MainWindow::setEdge(int output, bool rising)
{
    const OutputControls &c = controls(output);
    if (rising)
        c.rising->setChecked(true);
    else
        c.falling->setChecked(true);
}

void MainWindow::programOutputs()
{
    bool failed = false;
    for (int output = 1; output <= 2; ++output) {
        if ((validOutputs & (1u << (output - 1))) == 0)
            continue;
        const int modeIndex = controls(output).mode->currentIndex();
        const ChannelConfig cfg = buildChannelConfig(output);
        if (!writeChannelConfig(output, cfg))
            failed = true;
        applyModeToControls(output, modeIndex);
    }
    if (!failed)
        showLed(":/icons/led_on.png");
}

// The second generation stores active and default settings in one write; the
// first needs two, and a failed active write keeps the defaults untouched.
bool MainWindow::writeChannelConfig(int output, const ChannelConfig &cfg)
{
    const uint8_t n = static_cast<uint8_t>(output);
    if (deviceType == kSecondGeneration) {
        const quint16 status =
            api_set_channel_config(apiPort(), n, API_CONFIG_ACTIVE | API_CONFIG_DEFAULT, &cfg);
        if (status != 0) {
            reportError(status, QStringLiteral("Set channel config"));
            return false;
        }
        return true;
    }
    quint16 status = api_set_channel_config(apiPort(), n, API_CONFIG_ACTIVE, &cfg);
    if (status != 0) {
        reportError(status, QStringLiteral("Set active channel config"));
        return false;
    }
    status = api_set_channel_config(apiPort(), n, API_CONFIG_DEFAULT, &cfg);
    if (status != 0) {
        reportError(status, QStringLiteral("Set default channel config"));
        return false;
    }
    return true;
}

void MainWindow::testOutput(int output)
{
    const quint16 status = api_trigger(apiPort(), static_cast<uint8_t>(output));
    if (status != 0)
        reportError(status, output == 1 ? QStringLiteral("Trigger output 1") : QStringLiteral("Trigger output 2"));
}
