// One output's editor: keeping slider, box and scale in step, holding current
// and pulse width inside the light head's limits, translating between the
// controls and the API's channel record, and Program and Test.
#include "outputeditor.h"

#include "controllergate.h"
#include "mydoubleslider.h"
#include "pulsescalespinner.h"
#include "vantorclient/channel_write.h"
#include "vantorclient/statuses.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMetaEnum>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QtMath>

#include <cmath>
#include <initializer_list>

namespace {

constexpr int kRecalcDelayMs = 100;
// A calculated current limit this small means the calculation had nothing to
// go on; keeping the old limit is better than pinning the box near zero.
constexpr float kSmallestCurrentLimit = 0.01f;
constexpr quint32 kLongestOffTime = 100000;
constexpr quint32 kMostRepeats = 1000;
// The port number of no port at all; every call on it fails cleanly.
constexpr quint8 kNoPort = 0xFF;

const QList<int> kWidthScales = {50, 100, 250, 500, 1000, 2500, 5000, 10000, 25000, 50000, 100000};
const QList<int> kCurrentScales = {1, 2, 5, 10, 25, 50};
const QList<int> kDelayScales = {50, 100, 250, 500, 1000};

// The API's mode numbers.  Pulsed and pulse train both show as Pulsed; the
// mode list's Setup and Test sit one above their list index.
constexpr uint8_t kModePulsed = API_MODE_PULSED;
constexpr uint8_t kModeContinuous = API_MODE_CONTINUOUS;
constexpr uint8_t kModeTest = API_MODE_TEST;

// The stored form of Setup: a test-mode record with a full-length, very low
// current pulse, which the controller turns into a constant low light.
constexpr uint32_t kSetupWidth = OutputEditor::kUnlimitedWidth;
constexpr float kSetupCurrent = 0.1f;
constexpr float kSetupCurrentCeiling = 0.2f;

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

// The error list names a failed write after what it was to store.
QString writeErrorSource(uint8_t which)
{
    if (which == (API_CONFIG_ACTIVE | API_CONFIG_DEFAULT))
        return QStringLiteral("Set channel config");
    return which == API_CONFIG_ACTIVE ? QStringLiteral("Set active channel config")
                                      : QStringLiteral("Set default channel config");
}

template <class T>
T *formPart(QWidget *form, int output, const char *name)
{
    const QString objectName = QStringLiteral("op%1_%2").arg(output).arg(QLatin1String(name));
    T *part = form->findChild<T *>(objectName);
    if (part == nullptr)
        qFatal("the main form has no %s", qPrintable(objectName));
    return part;
}

} // namespace

OutputEditor::OutputEditor(int output, QWidget *form, ControllerGate &callGate, QObject *parent)
    : QObject(parent)
    , number(output)
    , gate(callGate)
    , port(kNoPort)
{
    findControls(form);
    fillModeList();
    pwScale->setScales(kWidthScales);
    currScale->setScales(kCurrentScales);
    pdScale->setScales(kDelayScales);
    connectControls();
    connectRecalcTimers();
    connectTimingSignal();
}

void OutputEditor::findControls(QWidget *form)
{
    group = formPart<QGroupBox>(form, number, "group");
    currSlider = formPart<MyDoubleSlider>(form, number, "curr_slider");
    pwSlider = formPart<QSlider>(form, number, "pw_slider");
    pdSlider = formPart<QSlider>(form, number, "pd_slider");
    currBox = formPart<QDoubleSpinBox>(form, number, "curr_box");
    pwBox = formPart<QSpinBox>(form, number, "pw_box");
    pdBox = formPart<QSpinBox>(form, number, "pd_box");
    currScale = formPart<PulseScaleSpinner>(form, number, "curr_scale");
    pwScale = formPart<PulseScaleSpinner>(form, number, "pw_scale");
    pdScale = formPart<PulseScaleSpinner>(form, number, "pd_scale");
    mode = formPart<QComboBox>(form, number, "mode");
    source = formPart<QComboBox>(form, number, "source");
    rising = formPart<QRadioButton>(form, number, "rising");
    falling = formPart<QRadioButton>(form, number, "falling");
    repeat = formPart<QSpinBox>(form, number, "repeat");
    offTime = formPart<QSpinBox>(form, number, "offtime");
    maxFreq = formPart<QLabel>(form, number, "maxfreq");
    testButton = formPart<QPushButton>(form, number, "test");
}

// The entries come from the enum itself so that the list, the item data and
// the record encoding cannot disagree about the order.
void OutputEditor::fillModeList()
{
    const QStringList descriptions{tr("Configurable width pulses"), tr("Low-level constant on for aligning optics"),
                                   tr("Pulsed with 10 Hz internal trigger")};
    const QMetaEnum modes = QMetaEnum::fromType<ChannelMode>();
    for (int i = 0; i < modes.keyCount(); ++i) {
        mode->addItem(QString::fromLatin1(modes.key(i)), modes.value(i));
        if (i < descriptions.size())
            mode->setItemData(i, descriptions.at(i), Qt::ToolTipRole);
    }
}

void OutputEditor::connectControls()
{
    connect(currSlider, &QSlider::sliderReleased, this, &OutputEditor::pullBackCurrentSlider);
    connect(pwSlider, &QSlider::sliderReleased, this, &OutputEditor::pullBackWidthSlider);

    connect(currScale, QOverload<int>::of(&QSpinBox::valueChanged), currSlider, &MyDoubleSlider::setMax);
    connect(pwScale, QOverload<int>::of(&QSpinBox::valueChanged), pwSlider, &QSlider::setMaximum);
    connect(pdScale, QOverload<int>::of(&QSpinBox::valueChanged), pdSlider, &QSlider::setMaximum);

    connect(currBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &OutputEditor::currentBoxChanged);
    connect(pwBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &OutputEditor::widthBoxChanged);
    connect(pdBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &OutputEditor::delayBoxChanged);

    // A click whose press came before another call's wait is not taken.
    connect(testButton, &QPushButton::clicked, this, [this] {
        if (!gate.busy())
            test();
    });

    connect(repeat, QOverload<int>::of(&QSpinBox::valueChanged), this, &OutputEditor::settingChanged);
    connect(offTime, QOverload<int>::of(&QSpinBox::valueChanged), this, &OutputEditor::settingChanged);
    connect(mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OutputEditor::settingChanged);
    connect(source, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OutputEditor::sourceChanged);
    connect(rising, &QRadioButton::toggled, this, &OutputEditor::edgeToggled);
}

void OutputEditor::connectRecalcTimers()
{
    for (QTimer *timer : {&widthRecalcTimer, &currentRecalcTimer}) {
        timer->setInterval(kRecalcDelayMs);
        timer->setSingleShot(true);
    }
    connect(&widthRecalcTimer, &QTimer::timeout, this, &OutputEditor::recalcFromWidth);
    connect(&currentRecalcTimer, &QTimer::timeout, this, &OutputEditor::recalcFromCurrent);
    // Second handler of the boxes, after the limit rule: a burst of edits
    // runs one calculation, with the last value, once the user pauses.
    connect(pwBox, QOverload<int>::of(&QSpinBox::valueChanged), &widthRecalcTimer, QOverload<>::of(&QTimer::start));
    connect(currBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), &currentRecalcTimer,
            QOverload<>::of(&QTimer::start));
}

// After the controls' own handlers, so that whoever listens reads the values
// those handlers settled on.
void OutputEditor::connectTimingSignal()
{
    connect(currBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &OutputEditor::timingChanged);
    for (QSpinBox *box : {pwBox, pdBox, repeat, offTime})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &OutputEditor::timingChanged);
    for (QComboBox *list : {mode, source})
        connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OutputEditor::timingChanged);
    connect(rising, &QRadioButton::toggled, this, &OutputEditor::timingChanged);
}

void OutputEditor::attach(quint8 openPort)
{
    port = openPort;
}

void OutputEditor::detach()
{
    port = kNoPort;
    group->setEnabled(false);
    group->setTitle(tr("Output %1").arg(number));
}

void OutputEditor::currentBoxChanged(double value)
{
    if (!attached())
        return;
    const double limit = static_cast<double>(maxCurrent);
    if (value > limit) {
        value = highestShownBelow(currBox, limit);
        currBox->setValue(value);
    }
    currScale->ensureCovers(qCeil(value));
    currSlider->setValue(thousandths(value));
    emit valueEdited();
}

void OutputEditor::widthBoxChanged(int value)
{
    if (!attached())
        return;
    if (static_cast<quint32>(value) > maxWidth) {
        value = static_cast<int>(maxWidth);
        pwBox->setValue(value);
    }
    pwScale->ensureCovers(value);
    pwSlider->setValue(value);
    emit valueEdited();
}

void OutputEditor::delayBoxChanged(int value)
{
    if (!attached())
        return;
    pdScale->ensureCovers(value);
    pdSlider->setValue(value);
    emit valueEdited();
}

void OutputEditor::holdCurrentBelow(float limit)
{
    if (currBox->value() > static_cast<double>(limit))
        currBox->setValue(highestShownBelow(currBox, static_cast<double>(limit)));
}

// A slider dragged past what its box accepted (range or limit) snaps back to
// the box when released.
void OutputEditor::pullBackCurrentSlider()
{
    const int accepted = thousandths(currBox->value());
    if (currSlider->value() > accepted)
        currSlider->setValue(accepted);
}

void OutputEditor::pullBackWidthSlider()
{
    if (pwSlider->value() > pwBox->value())
        pwSlider->setValue(pwBox->value());
}

void OutputEditor::setPrioritizeCurrent(bool prioritize)
{
    prioritizeCurrent = prioritize;
    if (prioritize) {
        pwBox->setMaximum(static_cast<int>(kUnlimitedWidth));
        maxWidth = kUnlimitedWidth;
    } else {
        currBox->setMaximum(static_cast<double>(kUnlimitedCurrent));
        maxCurrent = kUnlimitedCurrent;
    }
}

bool OutputEditor::read(int generation)
{
    ChannelConfig cfg{};
    if (!readConfig(generation, &cfg))
        return false;
    char light[16] = {};
    if (!readLightName(generation, light, sizeof light))
        return false;

    // Limits left from an earlier connection belong to another light head;
    // they must not clip the values this controller reports.
    maxCurrent = kUnlimitedCurrent;
    maxWidth = kUnlimitedWidth;
    apply(cfg);

    float currentLimit = 0.0f;
    uint16_t frequency = 0;
    if (!readLimits(cfg, &currentLimit, &frequency))
        return false;

    if (generation == controller::kSecondGeneration)
        group->setTitle(tr("Output %1 [%2]").arg(number).arg(QString::fromLatin1(light)));
    group->setEnabled(true);
    maxCurrent = currentLimit;
    // The box rounds what it is given: a stored current at the limit would
    // otherwise show, and be programmed, a little above it.
    holdCurrentBelow(currentLimit);
    showFrequency(frequency);
    widthRecalcTimer.start();
    // With the width limited instead, the new light head's width limit is
    // only known after a current calculation.
    if (!prioritizeCurrent)
        currentRecalcTimer.start();

    if (isSetupSignature(cfg)) {
        showMode(static_cast<int>(ChannelMode::Setup));
        mode->setCurrentIndex(static_cast<int>(ChannelMode::Setup));
    }
    return true;
}

bool OutputEditor::readConfig(int generation, ChannelConfig *cfg)
{
    quint16 status = gate.run(readingText(),
                              [&] { return api_get_channel_config(port, apiOutput(), API_CONFIG_ACTIVE, cfg); });
    if (status != 0) {
        emit failed(status, QStringLiteral("Get channel config"));
        return false;
    }
    // A first-generation controller can come up with empty active settings;
    // its stored defaults are then the better picture.
    if (generation == controller::kFirstGeneration && cfg->pulseWidth == 0 && cfg->current == 0.0f) {
        status = gate.run(readingText(),
                          [&] { return api_get_channel_config(port, apiOutput(), API_CONFIG_DEFAULT, cfg); });
        if (status != 0)
            emit failed(status, QStringLiteral("Get channel config (default fallback)"));
    }
    return true;
}

// Only the second generation names its light head.  A failed read leaves the
// name empty; false means there is no light head on this output at all.
bool OutputEditor::readLightName(int generation, char *light, size_t size)
{
    if (generation != controller::kSecondGeneration)
        return true;
    const quint16 status = gate.run(readingText(), [&] { return api_get_light_data2(port, apiOutput(), light); });
    // No light head: the output is left out quietly, it is not a fault.
    if (controller::isNoLightHead(status))
        return false;
    if (status != 0) {
        emit failed(status, QStringLiteral("Get light data"));
        light[0] = '\0';
    }
    light[size - 1] = '\0';
    return true;
}

// A failed frequency calculation still enables the output, showing 0 Hz; a
// failed or zero current limit, or a zero frequency, does not.
bool OutputEditor::readLimits(const ChannelConfig &cfg, float *currentLimit, uint16_t *frequency)
{
    quint16 status = gate.run(limitsText(),
                              [&] { return api_calc_max_current(port, apiOutput(), cfg.pulseWidth, currentLimit); });
    if (status != 0) {
        emit failed(status, QStringLiteral("Calc max current (channel %1)").arg(number));
        return false;
    }
    if (*currentLimit == 0.0f) {
        emit failed(0, QStringLiteral("Max frequency 0 for channel %1").arg(number));
        return false;
    }
    status = gate.run(limitsText(),
                      [&] { return api_calc_max_freq(port, apiOutput(), cfg.pulseWidth, cfg.current, frequency); });
    if (status != 0) {
        emit failed(status, QStringLiteral("Calc max frequency (channel %1)").arg(number));
    } else if (*frequency == 0) {
        emit failed(0, QStringLiteral("Max frequency 0 for channel %1").arg(number));
        return false;
    }
    return true;
}

// A calculation that lands inside another call's wait would interleave with
// it on the same port; it runs once that call is done.
bool OutputEditor::mayCalculateNow(QTimer &retry)
{
    if (!attached())
        return false;
    if (gate.busy()) {
        retry.start();
        return false;
    }
    return true;
}

void OutputEditor::recalcFromWidth()
{
    if (!mayCalculateNow(widthRecalcTimer))
        return;
    const quint32 width = static_cast<quint32>(pwBox->value());
    const float current = static_cast<float>(currBox->value());

    if (prioritizeCurrent) {
        float limit = 0.0f;
        const quint16 status = gate.run(limitsText(),
                                        [&] { return api_calc_max_current(port, apiOutput(), width, &limit); });
        if (status != 0) {
            emit failed(status, QStringLiteral("Calc max current"));
        } else if (limit > kSmallestCurrentLimit) {
            maxCurrent = limit;
            holdCurrentBelow(limit);
        }
    }
    showMaxFrequency(width, current);
}

void OutputEditor::recalcFromCurrent()
{
    if (!mayCalculateNow(currentRecalcTimer))
        return;
    const float current = static_cast<float>(currBox->value());

    if (!prioritizeCurrent) {
        uint32_t limit = 0;
        const quint16 status = gate.run(limitsText(),
                                        [&] { return api_calc_max_width(port, apiOutput(), current, &limit); });
        if (status != 0) {
            emit failed(status, QStringLiteral("Calc max width"));
        } else {
            maxWidth = limit;
            if (static_cast<quint32>(pwBox->value()) > limit)
                pwBox->setValue(static_cast<int>(qMin<quint32>(limit, kUnlimitedWidth)));
        }
    }
    showMaxFrequency(static_cast<quint32>(pwBox->value()), current);
}

void OutputEditor::showMaxFrequency(quint32 width, float current)
{
    uint16_t frequency = 0;
    const quint16 status = gate.run(limitsText(),
                                    [&] { return api_calc_max_freq(port, apiOutput(), width, current, &frequency); });
    if (status != 0) {
        emit failed(status, QStringLiteral("Calc max frequency"));
        return;
    }
    showFrequency(frequency);
}

void OutputEditor::showFrequency(quint16 hertz)
{
    shownFrequency = hertz;
    maxFreq->setText(tr("%1 Hz").arg(hertz));
    emit timingChanged();
}

bool OutputEditor::program(int generation)
{
    const int shownMode = modeIndex();
    const bool written = writeConfig(generation, build());
    showMode(shownMode);
    return written;
}

// Program always stores the settings as the default too.
bool OutputEditor::writeConfig(int generation, const ChannelConfig &cfg)
{
    const auto write = [&](uint8_t which) { return writeStorages(which, cfg); };
    return controller::writeChannelStorages(generation, true, write) == 0;
}

quint16 OutputEditor::writeStorages(uint8_t which, const ChannelConfig &cfg)
{
    const quint16 status = gate.run(tr("Program output %1").arg(number),
                                    [&] { return api_set_channel_config(port, apiOutput(), which, &cfg); });
    if (status != 0)
        emit failed(status, writeErrorSource(which));
    return status;
}

void OutputEditor::test()
{
    const quint16 status = gate.run(tr("Trigger output %1").arg(number),
                                    [this] { return api_trigger(port, apiOutput()); });
    if (status != 0)
        emit failed(status, QStringLiteral("Trigger output %1").arg(number));
}

QString OutputEditor::readingText() const
{
    return tr("Read the settings of output %1").arg(number);
}

QString OutputEditor::limitsText() const
{
    return tr("Calculate the limits of output %1").arg(number);
}

bool OutputEditor::attached() const
{
    return port != kNoPort;
}

bool OutputEditor::isSetupSignature(const ChannelConfig &cfg)
{
    return cfg.mode == kModeTest && cfg.pulseWidth >= kSetupWidth && cfg.current <= kSetupCurrentCeiling;
}

void OutputEditor::apply(const ChannelConfig &cfg)
{
    currBox->setMaximum(static_cast<double>(kUnlimitedCurrent));
    currBox->setValue(static_cast<double>(cfg.current));
    pdBox->setValue(cfg.pulseDelay);
    pwBox->setMaximum(static_cast<int>(kUnlimitedWidth));
    pwBox->setValue(static_cast<int>(qMin<uint32_t>(cfg.pulseWidth, kUnlimitedWidth)));
    offTime->setValue(static_cast<int>(qMin<uint32_t>(cfg.offTime, kLongestOffTime)));
    repeat->setValue(static_cast<int>(qMin<uint32_t>(cfg.repeat, kMostRepeats)));
    // A mode number no list entry stands for (a profile from elsewhere)
    // shows as Pulsed rather than as no mode at all.
    const int index = cfg.mode > 1 ? cfg.mode - 1 : 0;
    mode->setCurrentIndex(index < mode->count() ? index : 0);
    setEdge(cfg.trigger != 0);
    source->setCurrentIndex(cfg.input < source->count() ? cfg.input : 0);
}

ChannelConfig OutputEditor::build() const
{
    ChannelConfig cfg{};
    cfg.current = static_cast<float>(currBox->value());
    cfg.pulseDelay = static_cast<uint16_t>(pdBox->value());
    cfg.pulseWidth = static_cast<uint32_t>(pwBox->value());
    cfg.offTime = static_cast<uint32_t>(offTime->value());
    cfg.repeat = static_cast<uint32_t>(repeat->value());
    const int index = mode->currentIndex();
    cfg.mode = static_cast<uint8_t>(index == 0 ? kModePulsed : index + 1);
    cfg.trigger = rising->isChecked() ? 1 : 0;
    cfg.input = static_cast<uint8_t>(source->currentIndex());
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

void OutputEditor::showMode(int modeIndex)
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
    for (QWidget *w : std::initializer_list<QWidget *>{currSlider, pwSlider, pdSlider, currBox, pwBox, pdBox, currScale,
                                                       pwScale, pdScale, offTime, repeat})
        w->setEnabled(values);
    for (QWidget *w : std::initializer_list<QWidget *>{rising, falling, source, testButton})
        w->setEnabled(trigger);
}

int OutputEditor::modeIndex() const
{
    return mode->currentIndex();
}

int OutputEditor::triggerSource() const
{
    return source->currentIndex();
}

bool OutputEditor::risesOnEdge() const
{
    return rising->isChecked();
}

void OutputEditor::setEdge(bool rise)
{
    if (rise)
        rising->setChecked(true);
    else
        falling->setChecked(true);
}
