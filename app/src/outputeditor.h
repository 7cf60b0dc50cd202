#ifndef OUTPUTEDITOR_H
#define OUTPUTEDITOR_H

#include "vantorclient/controller_model.h"
#include "vantorlib.h"

#include <QObject>
#include <QString>
#include <QTimer>

class ControllerGate;
class MyDoubleSlider;
class PulseScaleSpinner;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QWidget;

// The editor of one output: its controls on the main form (the ones named
// "op1_..." or "op2_..."), the light head's current and width limits, and the
// two debounced calculations that keep those limits up to date.  Whatever
// concerns both outputs or the window (the trigger edge shared by two outputs,
// the status lamp, the error list) it leaves to its owner through signals.
class OutputEditor : public QObject
{
    Q_OBJECT

public:
    enum class ChannelMode { Pulsed = 0, Setup = 1, Test = 2 };
    Q_ENUM(ChannelMode)

    // The limits while no light head has said otherwise.
    static constexpr float kUnlimitedCurrent = 50.0f;
    static constexpr quint32 kUnlimitedWidth = 100000;

    // Every controller call goes through gate.
    OutputEditor(int output, QWidget *form, ControllerGate &gate, QObject *parent = nullptr);

    int output() const { return number; }
    float currentLimit() const { return maxCurrent; }
    quint32 widthLimit() const { return maxWidth; }
    // True while a limit calculation waits for the user to pause editing.
    bool calculationPending() const { return widthRecalcTimer.isActive() || currentRecalcTimer.isActive(); }

    // Talking to the controller starts with attach and ends with detach;
    // while detached, edits change only the form.
    void attach(quint8 port);
    void detach();
    // Reads the output's settings and limits from the controller.  False
    // when any of it failed or no light head is present: the output then
    // stays disabled.
    bool read(int generation);
    // Programs the shown settings as active and default; false on failure.
    bool program(int generation);

    void setPrioritizeCurrent(bool prioritize);
    void apply(const ChannelConfig &cfg);
    ChannelConfig build() const;
    // Enables the controls that the chosen mode leaves editable.
    void showMode(int modeIndex);
    int modeIndex() const;

    // The frequency limit shown, in hertz; 0 before any was calculated.
    quint16 maxFrequency() const { return shownFrequency; }

    int triggerSource() const;
    bool risesOnEdge() const;
    // Radio buttons of one group cannot be unchecked directly; checking the
    // partner is what moves the edge.
    void setEdge(bool rising);

signals:
    // A value changed; only the lamp needs to say so.
    void valueEdited();
    // A setting changed that may also change which controls are editable.
    void settingChanged();
    void sourceChanged(int index);
    void edgeToggled(bool rising);
    void failed(quint16 code, const QString &source);
    // Anything the output would be programmed with, or its frequency limit,
    // changed; connected or not.
    void timingChanged();

private:
    void findControls(QWidget *form);
    void fillModeList();
    void connectControls();
    void connectRecalcTimers();
    void connectTimingSignal();

    void currentBoxChanged(double value);
    void widthBoxChanged(int value);
    void delayBoxChanged(int value);
    void holdCurrentBelow(float limit);
    void pullBackCurrentSlider();
    void pullBackWidthSlider();

    bool readConfig(int generation, ChannelConfig *cfg);
    bool readLightName(int generation, char *light, size_t size);
    bool readLimits(const ChannelConfig &cfg, float *currentLimit, uint16_t *frequency);
    bool mayCalculateNow(QTimer &retry);
    void recalcFromWidth();
    void recalcFromCurrent();
    void showMaxFrequency(quint32 width, float current);
    void showFrequency(quint16 hertz);
    bool writeConfig(int generation, const ChannelConfig &cfg);
    quint16 writeStorages(uint8_t which, const ChannelConfig &cfg);
    void test();

    // What a call of this output waits for, as the window shows it.
    QString readingText() const;
    QString limitsText() const;
    bool attached() const;
    static bool isSetupSignature(const ChannelConfig &cfg);
    uint8_t apiOutput() const { return static_cast<uint8_t>(number); }

    const int number;
    ControllerGate &gate;
    quint8 port = 0;
    bool prioritizeCurrent = true;
    float maxCurrent = kUnlimitedCurrent;
    quint32 maxWidth = kUnlimitedWidth;
    quint16 shownFrequency = 0;
    QTimer widthRecalcTimer;
    QTimer currentRecalcTimer;

    QGroupBox *group = nullptr;
    MyDoubleSlider *currSlider = nullptr;
    QSlider *pwSlider = nullptr;
    QSlider *pdSlider = nullptr;
    QDoubleSpinBox *currBox = nullptr;
    QSpinBox *pwBox = nullptr;
    QSpinBox *pdBox = nullptr;
    PulseScaleSpinner *currScale = nullptr;
    PulseScaleSpinner *pwScale = nullptr;
    PulseScaleSpinner *pdScale = nullptr;
    QComboBox *mode = nullptr;
    QComboBox *source = nullptr;
    QRadioButton *rising = nullptr;
    QRadioButton *falling = nullptr;
    QSpinBox *repeat = nullptr;
    QSpinBox *offTime = nullptr;
    QLabel *maxFreq = nullptr;
    QPushButton *testButton = nullptr;
};

#endif // OUTPUTEDITOR_H
