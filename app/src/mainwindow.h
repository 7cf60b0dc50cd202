#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "connections_file.h"
#include "deviceconfig.h"
#include "deviceerror.h"
#include "errorrecord.h"

#include <QButtonGroup>
#include <QList>
#include <QMainWindow>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>

class JsonLoader;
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

namespace Ui {
class MainWindow;
}

// The program's one window: device selection, both outputs' editors, the
// status lamp and the menus.  Every device call runs here, in the GUI thread,
// except the network search.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum class ChannelMode { Pulsed = 0, Setup = 1, Test = 2 };
    Q_ENUM(ChannelMode)

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Read-only views for the dialogs that show the window's state.
    const QList<ErrorRecord *> &receivedErrors() const { return errorRecords; }
    int openPort() const { return port; }
    int connectedDeviceType() const { return deviceType; }
    bool prioritizesCurrent() const { return prioritizeCurrent; }
    float currentLimit(int output) const { return maxCurrent[output - 1]; }
    quint32 widthLimit(int output) const { return maxWidth[output - 1]; }
    quint8 readOutputs() const { return validOutputs; }

    static const char *const kClientName;

signals:
    void connected(bool);

public slots:
    void connectDevice();
    void setUnsaved();
    void doConnection(bool connection);
    void showAbout();
    void showDeviceSettings();
    void showDeviceInfo();
    void showErrors();
    void saveFile();
    void loadFile();
    void showNetworkSettings();
    void showSavedConnections();
    void saveDevice();

private:
    // The fifteen-odd controls of one output, so that both outputs share one
    // code path instead of two copies that drift apart.
    struct OutputControls
    {
        QGroupBox *group;
        MyDoubleSlider *currSlider;
        QSlider *pwSlider;
        QSlider *pdSlider;
        QDoubleSpinBox *currBox;
        QSpinBox *pwBox;
        QSpinBox *pdBox;
        PulseScaleSpinner *currScale;
        PulseScaleSpinner *pwScale;
        PulseScaleSpinner *pdScale;
        QComboBox *mode;
        QComboBox *source;
        QRadioButton *rising;
        QRadioButton *falling;
        QSpinBox *repeat;
        QSpinBox *offTime;
        QLabel *maxFreq;
        QPushButton *test;
    };

    // Construction
    void collectOutputControls();
    void fillModeLists();
    void giveScaleLists();
    void connectConnectionControls();
    void connectOutputControls(int output);
    void connectPriorityActions();
    void connectMenuActions();
    void connectProfileLoader();
    void startNetworkSearch();
    void startSavedConnectionsLoad();

    // Connection handling
    void chooseSource(bool useAddress);
    bool openSelectedDevice();
    void readOutput(int output);
    void showConnectedState();
    void showDisconnectedState();
    void keepAlive();
    void reportError(quint16 code, QString source);
    void addErrorRecord(quint16 code, const QString &source, const QString &name,
                        const QString &text);
    void showLed(const char *image);
    void addDiscoveredDevices(const QStringList &devices);
    void reportDiscoveryError(const QString &err);
    void reconnectAfterNetworkChange();

    // Saved connections
    void addSavedDevices(const QStringList &saved, bool imported);
    void startConnectionSave(const Device_t &device);
    void refillAddressList(const DeviceList &entries);
    void connectToChosen();

    // Dialogs
    void applyDeviceSettings(quint8 spare);
    QList<DeviceError> readDeviceErrors();
    void eraseErrorRecords();

    // Channel editor
    void currentBoxChanged(int output, double value);
    void holdCurrentBelow(int output, float limit);
    void widthBoxChanged(int output, int value);
    void delayBoxChanged(int output, int value);
    void pullBackCurrentSlider(int output);
    void pullBackWidthSlider(int output);
    void setPrioritizeCurrent(bool prioritize);
    void recalcFromWidth(int output);
    void recalcFromCurrent(int output);
    void showMaxFrequency(int output, quint32 width, float current);
    void sourceChanged(int output, int index);
    void risingToggled(int output, bool rising);
    void setEdge(int output, bool rising);
    void programOutputs();
    bool writeChannelConfig(int output, const ChannelConfig &cfg);
    void testOutput(int output);

    // Record mapping and modes
    void applyChannelConfig(int output, const ChannelConfig &cfg);
    ChannelConfig buildChannelConfig(int output) const;
    void applyModeToControls(int output, int modeIndex);
    void applyProfile(const DeviceConfig &config);
    static bool isSetupSignature(const ChannelConfig &cfg);

    OutputControls &controls(int output) { return outputs[static_cast<size_t>(output - 1)]; }
    const OutputControls &controls(int output) const
    {
        return outputs[static_cast<size_t>(output - 1)];
    }
    quint8 apiPort() const { return static_cast<quint8>(port); }

    // What api_connected_device reports for each controller generation.
    static constexpr int kFirstGeneration = 1;
    static constexpr int kSecondGeneration = 2;

    QStringList modeDescriptions;
    Ui::MainWindow *ui;
    QButtonGroup sourceGroup;
    int port = -1;
    quint8 validOutputs = 0;
    QTimer widthRecalcTimer[2];
    QTimer currentRecalcTimer[2];
    float maxCurrent[2] = {50.0f, 50.0f};
    quint32 maxWidth[2] = {100000, 100000};
    bool prioritizeCurrent = true;
    int firmwareRevision = 0;
    int deviceType = 0;
    quint8 deviceSettings[5] = {};
    bool isConnected = false;
    QMutex listLock;
    QList<ErrorRecord *> errorRecords;
    QTimer *keepaliveTimer = nullptr;
    JsonLoader *jsonLoader = nullptr;
    QTimer reconnectTimer;

    std::array<OutputControls, 2> outputs{};
};

#endif // MAINWINDOW_H
