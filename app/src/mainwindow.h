#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "vantorclient/connections_file.h"
#include "vantorclient/profile_file.h"
#include "deviceerror.h"
#include "errorrecord.h"
#include "outputeditor.h"

#include <QButtonGroup>
#include <QList>
#include <QMainWindow>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>

class ControllerGate;
class JsonLoader;
class PulseTimingWindow;

namespace Ui {
class MainWindow;
}

// The program's one window: device selection, the two output editors and
// what couples them, the status lamp and the menus.  Every device call but
// the network search goes through the window's ControllerGate.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Read-only views for the dialogs that show the window's state.
    const QList<ErrorRecord *> &receivedErrors() const { return errorRecords; }
    int openPort() const { return port; }
    int connectedDeviceType() const { return deviceType; }
    bool prioritizesCurrent() const { return prioritizeCurrent; }
    float currentLimit(int output) const { return editor(output).currentLimit(); }
    quint32 widthLimit(int output) const { return editor(output).widthLimit(); }
    quint8 readOutputs() const { return validOutputs; }
    bool calculationsPending() const { return editor1->calculationPending() || editor2->calculationPending(); }

    // Connect as the user would: choose the address or the USB port, then
    // press Connect.
    void connectToAddress(const QString &address);
    void connectToUsbPort(int usbPort);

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
    // Construction
    void connectConnectionControls();
    void connectEditor(OutputEditor *editor);
    void connectPriorityActions();
    void connectMenuActions();
    void connectProfileLoader();
    void connectWaitDisplay();
    void startNetworkSearch();
    void startSavedConnectionsLoad();

    // Connection handling
    void chooseSource(bool useAddress);
    bool openSelectedDevice();
    void showConnectedState();
    void showDisconnectedState();
    void keepAlive();
    void reportError(quint16 code, QString source);
    // The catalogue's name and text of a status, as every report shows it.
    static DeviceError catalogued(quint16 code);
    // "Vantor 58" or "Vantor 58E": the connected controller's model.
    QString modelName() const;
    void addErrorRecord(quint16 code, const QString &source, const QString &name, const QString &text);
    void showLed(const char *image);
    void addDiscoveredDevices(const QStringList &devices);
    void reportDiscoveryError(const QString &err);
    void reconnectAfterNetworkChange();

    // Saved connections
    void addSavedDevices(const QStringList &saved, bool imported);
    void startConnectionSave(const Device_t &device);
    void refillAddressList(const DeviceList &entries);
    void connectToChosen();

    // Profiles
    QString chooseProfileToSave();

    // Dialogs
    void applyDeviceSettings(quint8 spare);
    QList<DeviceError> readDeviceErrors();
    void eraseErrorRecords();

    // Pulse timing
    void showPulseTiming();
    void updatePulseTiming();

    // Both outputs
    void setPrioritizeCurrent(bool prioritize);
    void shareEdgeOnSource(OutputEditor &moved, int sourceIndex);
    void shareEdgeToggle(const OutputEditor &toggled, bool rising);
    void programOutputs();
    void applyProfile(const DeviceConfig &config);
    void applyOutputConfigs(const ChannelConfig &output1, const ChannelConfig &output2);

    OutputEditor &editor(int output) const { return output == 1 ? *editor1 : *editor2; }
    OutputEditor &partnerOf(const OutputEditor &one) const { return &one == editor1 ? *editor2 : *editor1; }
    std::array<OutputEditor *, 2> editors() const { return {editor1, editor2}; }
    quint8 apiPort() const { return static_cast<quint8>(port); }

    Ui::MainWindow *ui;
    ControllerGate *gate = nullptr;
    // "at 10.0.0.7" or "on USB port 0": where the controller is, for the
    // text shown while a call waits.
    QString controllerPlace;
    QButtonGroup sourceGroup;
    int port = -1;
    quint8 validOutputs = 0;
    bool prioritizeCurrent = true;
    int firmwareRevision = 0;
    int deviceType = 0;
    quint8 deviceSettings[5] = {};
    QMutex listLock;
    QList<ErrorRecord *> errorRecords;
    QTimer *keepaliveTimer = nullptr;
    JsonLoader *jsonLoader = nullptr;
    QTimer reconnectTimer;
    OutputEditor *editor1 = nullptr;
    OutputEditor *editor2 = nullptr;
    PulseTimingWindow *pulseTiming = nullptr;
};

#endif // MAINWINDOW_H
