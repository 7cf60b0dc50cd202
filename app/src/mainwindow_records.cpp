// Translation between an output's controls and the API's channel record, the
// encoding of the three modes, and which controls each mode leaves editable.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "vantorlib.h"

namespace {

// The API's mode numbers.  Pulsed and pulse train both show as Pulsed; the
// mode list's Setup and Test sit one above their list index.
constexpr uint8_t kModePulsed = API_MODE_PULSED;
constexpr uint8_t kModeContinuous = API_MODE_CONTINUOUS;
constexpr uint8_t kModeTest = API_MODE_TEST;

// The stored form of Setup: a test-mode record with a full-length, very low
// current pulse, which the controller turns into a constant low light.
constexpr uint32_t kSetupWidth = 100000;
constexpr float kSetupCurrent = 0.1f;
constexpr float kSetupCurrentCeiling = 0.2f;

} // namespace

bool MainWindow::isSetupSignature(const ChannelConfig &cfg)
{
    return cfg.mode == kModeTest && cfg.pulseWidth >= kSetupWidth && cfg.current <= kSetupCurrentCeiling;
}

void MainWindow::applyChannelConfig(int output, const ChannelConfig &cfg)
{
    const OutputControls &c = controls(output);
    c.currBox->setMaximum(50.0);
    c.currBox->setValue(static_cast<double>(cfg.current));
    c.pdBox->setValue(cfg.pulseDelay);
    c.pwBox->setMaximum(100000);
    c.pwBox->setValue(static_cast<int>(qMin<uint32_t>(cfg.pulseWidth, 100000)));
    c.offTime->setValue(static_cast<int>(qMin<uint32_t>(cfg.offTime, 100000)));
    c.repeat->setValue(static_cast<int>(qMin<uint32_t>(cfg.repeat, 1000)));
    // A mode number no list entry stands for (a profile from elsewhere)
    // shows as Pulsed rather than as no mode at all.
    const int modeIndex = cfg.mode > 1 ? cfg.mode - 1 : 0;
    c.mode->setCurrentIndex(modeIndex < c.mode->count() ? modeIndex : 0);
    setEdge(output, cfg.trigger != 0);
    c.source->setCurrentIndex(cfg.input < c.source->count() ? cfg.input : 0);
}

ChannelConfig MainWindow::buildChannelConfig(int output) const
{
    const OutputControls &c = controls(output);
    ChannelConfig cfg{};
    cfg.current = static_cast<float>(c.currBox->value());
    cfg.pulseDelay = static_cast<uint16_t>(c.pdBox->value());
    cfg.pulseWidth = static_cast<uint32_t>(c.pwBox->value());
    cfg.offTime = static_cast<uint32_t>(c.offTime->value());
    cfg.repeat = static_cast<uint32_t>(c.repeat->value());
    const int modeIndex = c.mode->currentIndex();
    cfg.mode = static_cast<uint8_t>(modeIndex == 0 ? kModePulsed : modeIndex + 1);
    cfg.trigger = c.rising->isChecked() ? 1 : 0;
    cfg.input = static_cast<uint8_t>(c.source->currentIndex());
    if (cfg.mode == kModeContinuous) {
        cfg.pulseWidth = kSetupWidth;
        cfg.current = kSetupCurrent;
        cfg.pulseDelay = 0;
        cfg.offTime = 0;
        cfg.mode = kModeTest;
        cfg.repeat = 0;
    }
    return cfg;
}

void MainWindow::applyModeToControls(int output, int modeIndex)
{
    bool values = false;
    bool trigger = false;
    switch (static_cast<ChannelMode>(modeIndex)) {
    case ChannelMode::Pulsed:
        values = trigger = true;
        break;
    case ChannelMode::Setup:
        break;
    case ChannelMode::Test:
        values = true;
        break;
    default:
        return;
    }
    const OutputControls &c = controls(output);
    for (QWidget *w : std::initializer_list<QWidget *>{c.currSlider, c.pwSlider, c.pdSlider, c.currBox, c.pwBox,
                                                       c.pdBox, c.currScale, c.pwScale, c.pdScale, c.offTime,
                                                       c.repeat})
        w->setEnabled(values);
    for (QWidget *w : std::initializer_list<QWidget *>{c.rising, c.falling, c.source, c.test})
        w->setEnabled(trigger);
}

void MainWindow::setUnsaved()
{
    showLed(":/icons/led_unsaved.png");
    applyModeToControls(1, ui->op1_mode->currentIndex());
    applyModeToControls(2, ui->op2_mode->currentIndex());
}

void MainWindow::applyProfile(const DeviceConfig &config)
{
    applyChannelConfig(1, config.channel[0]);
    applyChannelConfig(2, config.channel[1]);
}
