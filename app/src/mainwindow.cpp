/*
 * Builds the main window and connects its menus, buttons, timers, profile loader and two output
 * editors to the slots that do the work. An edit travels from an editor's signal to the lamp, and
 * for the trigger source and edge also to the partner editor; the Program button then sends the
 * outputs marked in validOutputs back through their editors. The gate pointer is shared by the
 * editors and by the wrapped button and menu handlers, so it has to exist before any of them is
 * set up. The network search and the loading of saved connections start last, when the widgets and
 * slots that receive their results are in place.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "controllergate.h"
#include "devicefinder.h"
#include "jsonloader.h"
#include "vantorlib.h"
#include "workerthread.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>

namespace {

constexpr int kKeepaliveIntervalMs = 10000;
constexpr int kSaveMessageMs = 10000;

// Input that would reach the controller while a call waits is not taken:
// the gate drops presses, and this drops a click whose press came before
// the wait.
template <class Slot>
auto unlessWaiting(MainWindow *window, const ControllerGate *gate, Slot slot)
{
    // The pointers are copied when the connection is made, but busy() is asked at each click. The
    // gate must therefore be constructed before this is called; a null pointer copied here would
    // stay null.
    return [window, gate, slot] {
        if (!gate->busy())
            (window->*slot)();
    };
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    gate = new ControllerGate(this);
    editor1 = new OutputEditor(1, this, *gate, this);
    editor2 = new OutputEditor(2, this, *gate, this);

    // Nothing can be programmed until a connection is open; showConnectedState() enables the
    // button and showDisconnectedState() disables it again.
    ui->programButton->setEnabled(false);
    // The group makes the two radio buttons exclusive wherever the form places them, so checking
    // one unchecks the other.
    sourceGroup.addButton(ui->useIPBox);
    sourceGroup.addButton(ui->useUSBBox);
    showLed(":/icons/led_disconn.png");

    jsonLoader = new JsonLoader(this);
    keepaliveTimer = new QTimer;

    connectMenuActions();
    connectConnectionControls();
    connectPriorityActions();
    for (OutputEditor *outputEditor : editors())
        connectEditor(outputEditor);
    connectProfileLoader();
    connect(keepaliveTimer, &QTimer::timeout, this,
            [this] { gate->whenFree(keepaliveTimer, [this] { keepAlive(); }); });
    // This only sets the interval. Polling starts in showConnectedState() and stops in
    // showDisconnectedState(), so no tick comes before the first connection.
    keepaliveTimer->setInterval(kKeepaliveIntervalMs);
    connectWaitDisplay();

    reconnectTimer.setSingleShot(true);
    connect(&reconnectTimer, &QTimer::timeout, this, &MainWindow::reconnectAfterNetworkChange);

    startNetworkSearch();
    startSavedConnectionsLoad();
}

MainWindow::~MainWindow()
{
    // Stopped before the port is closed, so that no further tick asks for a poll on it.
    keepaliveTimer->stop();
    // port is -1 while no connection is open, and then there is nothing to shut down.
    if (port >= 0)
        gate->runWithoutEvents(tr("Disconnect"), [this] { return api_shutdown(apiPort()); });
    // The timer was created without a parent, so nothing else deletes it. The error records are
    // also plain pointers owned by this window.
    delete keepaliveTimer;
    delete ui;
    qDeleteAll(errorRecords);
}

void MainWindow::showAbout()
{
    AboutDialog dialog(nullptr);
    dialog.exec();
}

void MainWindow::connectMenuActions()
{
    connect(ui->aboutAct, &QAction::triggered, this, &MainWindow::showAbout);
    // The wrapped slots for settings, network, device information and errors call the controller
    // themselves; without the check, a late click would ask for a second call while the first
    // still waits.
    connect(ui->deviceSettingsAct, &QAction::triggered, this,
            unlessWaiting(this, gate, &MainWindow::showDeviceSettings));
    connect(ui->netSetsAct, &QAction::triggered, this, unlessWaiting(this, gate, &MainWindow::showNetworkSettings));
    connect(ui->deviceInfoAct, &QAction::triggered, this, unlessWaiting(this, gate, &MainWindow::showDeviceInfo));
    connect(ui->showErrorsAct, &QAction::triggered, this, unlessWaiting(this, gate, &MainWindow::showErrors));
    connect(ui->saveAct, &QAction::triggered, this, &MainWindow::saveFile);
    connect(ui->openAct, &QAction::triggered, this, &MainWindow::loadFile);
    connect(ui->savedConnsAct, &QAction::triggered, this, unlessWaiting(this, gate, &MainWindow::showSavedConnections));
    connect(ui->saveDeviceAct, &QAction::triggered, this, &MainWindow::saveDevice);
    connect(ui->pulseTimingAct, &QAction::triggered, this, &MainWindow::showPulseTiming);
}

void MainWindow::connectProfileLoader()
{
    // Registering the type lets a DeviceConfig be carried as a signal argument through a queued
    // connection, as between threads.
    qRegisterMetaType<DeviceConfig>();
    connect(jsonLoader, &JsonLoader::error, this,
            [this](const QString &err) { QMessageBox::warning(this, tr("Error"), err, QMessageBox::Ok); });
    connect(jsonLoader, &JsonLoader::parseComplete, this, &MainWindow::applyProfile);
    connect(jsonLoader, &JsonLoader::saveComplete, this,
            [this] { statusBar()->showMessage(tr("Settings file saved succesfully"), kSaveMessageMs); });
}

void MainWindow::connectConnectionControls()
{
    // One signal covers both choices: picking USB unchecks this button through the group, which
    // calls chooseSource(false).
    connect(ui->useIPBox, &QRadioButton::toggled, this, &MainWindow::chooseSource);
    connect(ui->programButton, &QPushButton::clicked, this, unlessWaiting(this, gate, &MainWindow::programOutputs));
    connect(ui->connectButton, &QPushButton::clicked, this, unlessWaiting(this, gate, &MainWindow::connectDevice));
    // The window listens to its own signal: connectDevice() and the network settings dialog only
    // emit connected(), and doConnection() does the work of either direction.
    connect(this, &MainWindow::connected, this, &MainWindow::doConnection);
}

// A call that waits longer than a moment shows a busy cursor and, beside the
// status bar's message (which stays as it is), who it waits for and why.
void MainWindow::connectWaitDisplay()
{
    auto *waitLabel = new QLabel(this);
    waitLabel->setObjectName(QStringLiteral("waitLabel"));
    // Apart from a message the label crowds in a narrow window.
    waitLabel->setContentsMargins(12, 0, 0, 0);
    waitLabel->hide();
    statusBar()->addPermanentWidget(waitLabel);
    connect(gate, &ControllerGate::waitShown, this, [waitLabel](const QString &text) {
        waitLabel->setText(text);
        waitLabel->show();
        // Qt keeps override cursors on a stack, so each waitShown needs exactly one waitOver; an
        // unmatched one would leave the busy cursor in place.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
    connect(gate, &ControllerGate::waitOver, this, [waitLabel] {
        waitLabel->hide();
        QApplication::restoreOverrideCursor();
    });
}

void MainWindow::connectPriorityActions()
{
    // The two actions act as a pair. Checking this one unchecks the other, whose handler then
    // checks this one again; that changes nothing, so no further signal is sent and the exchange
    // ends. Both handlers pass the same value, here true.
    connect(ui->proCurrentAct, &QAction::toggled, this, [this](bool checked) {
        ui->proTimingAct->setChecked(!checked);
        setPrioritizeCurrent(checked);
    });
    connect(ui->proTimingAct, &QAction::toggled, this, [this](bool checked) {
        ui->proCurrentAct->setChecked(!checked);
        setPrioritizeCurrent(!checked);
    });
}

void MainWindow::connectEditor(OutputEditor *outputEditor)
{
    connect(outputEditor, &OutputEditor::valueEdited, this, [this] { showLed(":/icons/led_unsaved.png"); });
    connect(outputEditor, &OutputEditor::settingChanged, this, &MainWindow::setUnsaved);
    // The lambda keeps the editor's pointer because the signal carries only the index, and the
    // slot must know which output moved.
    connect(outputEditor, &OutputEditor::sourceChanged, this,
            [this, outputEditor](int index) { shareEdgeOnSource(*outputEditor, index); });
    connect(outputEditor, &OutputEditor::edgeToggled, this,
            [this, outputEditor](bool rising) { shareEdgeToggle(*outputEditor, rising); });
    connect(outputEditor, &OutputEditor::failed, this, &MainWindow::reportError);
}

void MainWindow::setPrioritizeCurrent(bool prioritize)
{
    prioritizeCurrent = prioritize;
    for (OutputEditor *outputEditor : editors())
        outputEditor->setPrioritizeCurrent(prioritize);
}

// Two outputs on the same trigger input always fire on the same edge: the
// output just moved onto a shared input takes the edge of the other one.
void MainWindow::shareEdgeOnSource(OutputEditor &moved, int sourceIndex)
{
    const OutputEditor &other = partnerOf(moved);
    // Index 0 never couples the outputs, even when both have it. With the other output on input 2
    // and falling, moving this one to index 2 makes it falling too.
    if (sourceIndex > 0 && other.triggerSource() == sourceIndex)
        moved.setEdge(other.risesOnEdge());
    setUnsaved();
}

void MainWindow::shareEdgeToggle(const OutputEditor &toggled, bool rising)
{
    const int source = toggled.triggerSource();
    OutputEditor &other = partnerOf(toggled);
    // Here the toggled output leads and its partner follows, the reverse of a source change, where
    // the output that moved adapts.
    if (source >= 1 && source == other.triggerSource())
        other.setEdge(rising);
    setUnsaved();
}

void MainWindow::setUnsaved()
{
    showLed(":/icons/led_unsaved.png");
    for (OutputEditor *outputEditor : editors())
        outputEditor->showMode(outputEditor->modeIndex());
}

void MainWindow::programOutputs()
{
    bool failed = false;
    for (OutputEditor *outputEditor : editors()) {
        // Bit 0 stands for output 1 and bit 1 for output 2. With validOutputs at 2, output 1 is
        // skipped, since its settings were not read after connecting.
        if ((validOutputs & (1u << (outputEditor->output() - 1))) == 0)
            continue;
        // A failure does not end the loop, so the other output is still programmed; the lamp turns
        // to "on" only if no attempt failed.
        if (!outputEditor->program(deviceType))
            failed = true;
    }
    if (!failed)
        showLed(":/icons/led_on.png");
}

void MainWindow::applyProfile(const DeviceConfig &config)
{
    // The profile counts channels from 0 and the window counts outputs from 1, so channel[0]
    // belongs to output 1.
    applyOutputConfigs(config.channel[0], config.channel[1]);
}

void MainWindow::applyOutputConfigs(const ChannelConfig &output1, const ChannelConfig &output2)
{
    editor1->apply(output1);
    editor2->apply(output2);
}

// Thread A: the network search.
void MainWindow::startNetworkSearch()
{
    auto *finder = new DeviceFinder;
    connect(finder, &DeviceFinder::error, this, &MainWindow::reportDiscoveryError);
    connect(finder, &DeviceFinder::finished, this, &MainWindow::addDiscoveredDevices);
    // A failed search ends its thread too, rather than leaving it idle until
    // the program exits.
    startInOwnThread(finder, &DeviceFinder::findDevices, &DeviceFinder::finished, &DeviceFinder::error);
}

// Thread B: the saved connections, with the legacy import on a first start.
void MainWindow::startSavedConnectionsLoad()
{
    qRegisterMetaType<Device_t>();
    auto *finder = new DeviceFinder;
    connect(finder, &DeviceFinder::error, this, &MainWindow::reportDiscoveryError);
    connect(finder, &DeviceFinder::devicesLoaded, this, &MainWindow::addSavedDevices);
    startInOwnThread(finder, &DeviceFinder::loadDevices, &DeviceFinder::finished);
}
