#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "devicefinder.h"
#include "jsonloader.h"
#include "messagepump.h"
#include "vantorlib.h"

#include <QMessageBox>
#include <QMetaEnum>
#include <QStatusBar>
#include <QThread>

const char *const MainWindow::kClientName = "Orv Vantor 58 Controller";

namespace {

constexpr int kRecalcDelayMs = 100;
constexpr int kKeepaliveIntervalMs = 10000;
constexpr int kSaveMessageMs = 10000;

const QList<int> kWidthScales = {50, 100, 250, 500, 1000, 2500, 5000, 10000, 25000, 50000, 100000};
const QList<int> kCurrentScales = {1, 2, 5, 10, 25, 50};
const QList<int> kDelayScales = {50, 100, 250, 500, 1000};

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , modeDescriptions{tr("Configurable width pulses"),
                       tr("Low-level constant on for aligning optics"),
                       tr("Pulsed with 10 Hz internal trigger")}
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    collectOutputControls();

    ui->programButton->setEnabled(false);
    sourceGroup.addButton(ui->useIPBox);
    sourceGroup.addButton(ui->useUSBBox);
    showLed(":/icons/led_disconn.png");

    jsonLoader = new JsonLoader(this);
    keepaliveTimer = new QTimer;

    connectMenuActions();

    fillModeLists();
    giveScaleLists();

    connectConnectionControls();
    connectPriorityActions();
    for (int output = 1; output <= 2; ++output)
        connectOutputControls(output);
    connectProfileLoader();
    connect(keepaliveTimer, &QTimer::timeout, this, &MainWindow::keepAlive);
    keepaliveTimer->setInterval(kKeepaliveIntervalMs);

    // A failed checked write waits with events flowing; the window must keep
    // painting and a quit during that wait must still end the program.
    MessagePump::install();

    reconnectTimer.setSingleShot(true);
    connect(&reconnectTimer, &QTimer::timeout, this, &MainWindow::reconnectAfterNetworkChange);

    startNetworkSearch();
    startSavedConnectionsLoad();
}

MainWindow::~MainWindow()
{
    keepaliveTimer->stop();
    if (port >= 0)
        api_shutdown(apiPort());
    delete keepaliveTimer;
    delete ui;
    qDeleteAll(errorRecords);
}

void MainWindow::showAbout()
{
    AboutDialog dialog(nullptr);
    dialog.exec();
}

void MainWindow::collectOutputControls()
{
    outputs[0] = {ui->op1_group,      ui->op1_curr_slider, ui->op1_pw_slider, ui->op1_pd_slider,
                  ui->op1_curr_box,   ui->op1_pw_box,      ui->op1_pd_box,    ui->op1_curr_scale,
                  ui->op1_pw_scale,   ui->op1_pd_scale,    ui->op1_mode,      ui->op1_source,
                  ui->op1_rising,     ui->op1_falling,     ui->op1_repeat,    ui->op1_offtime,
                  ui->op1_maxfreq,    ui->op1_test};
    outputs[1] = {ui->op2_group,      ui->op2_curr_slider, ui->op2_pw_slider, ui->op2_pd_slider,
                  ui->op2_curr_box,   ui->op2_pw_box,      ui->op2_pd_box,    ui->op2_curr_scale,
                  ui->op2_pw_scale,   ui->op2_pd_scale,    ui->op2_mode,      ui->op2_source,
                  ui->op2_rising,     ui->op2_falling,     ui->op2_repeat,    ui->op2_offtime,
                  ui->op2_maxfreq,    ui->op2_test};
}

// The entries come from the enum itself so that the list, the item data and
// the record encoding cannot disagree about the order.
void MainWindow::fillModeLists()
{
    const QMetaObject &meta = staticMetaObject;
    const int enumIndex = meta.indexOfEnumerator("ChannelMode");
    if (enumIndex < 0)
        return;
    const QMetaEnum modes = meta.enumerator(enumIndex);
    for (int output = 1; output <= 2; ++output) {
        QComboBox *list = controls(output).mode;
        for (int i = 0; i < modes.keyCount(); ++i) {
            list->addItem(QString::fromLatin1(modes.key(i)), modes.value(i));
            if (i < modeDescriptions.size())
                list->setItemData(i, modeDescriptions.at(i), Qt::ToolTipRole);
        }
    }
}

void MainWindow::giveScaleLists()
{
    ui->op1_pw_scale->setScales(kWidthScales);
    ui->op2_pw_scale->setScales(kWidthScales);
    ui->op1_curr_scale->setScales(kCurrentScales);
    ui->op2_curr_scale->setScales(kCurrentScales);
    ui->op1_pd_scale->setScales(kDelayScales);
    ui->op2_pd_scale->setScales(kDelayScales);
}

void MainWindow::connectMenuActions()
{
    connect(ui->aboutAct, &QAction::triggered, this, &MainWindow::showAbout);
    connect(ui->deviceSettingsAct, &QAction::triggered, this, &MainWindow::showDeviceSettings);
    connect(ui->netSetsAct, &QAction::triggered, this, &MainWindow::showNetworkSettings);
    connect(ui->deviceInfoAct, &QAction::triggered, this, &MainWindow::showDeviceInfo);
    connect(ui->showErrorsAct, &QAction::triggered, this, &MainWindow::showErrors);
    connect(ui->saveAct, &QAction::triggered, this, &MainWindow::saveFile);
    connect(ui->openAct, &QAction::triggered, this, &MainWindow::loadFile);
    connect(ui->savedConnsAct, &QAction::triggered, this, &MainWindow::showSavedConnections);
    connect(ui->saveDeviceAct, &QAction::triggered, this, &MainWindow::saveDevice);
}

void MainWindow::connectProfileLoader()
{
    qRegisterMetaType<DeviceConfig>();
    connect(jsonLoader, &JsonLoader::error, this, [this](const QString &err) {
        QMessageBox::warning(this, tr("Error"), err, QMessageBox::Ok);
    });
    connect(jsonLoader, &JsonLoader::parseComplete, this, &MainWindow::applyProfile);
    connect(jsonLoader, &JsonLoader::saveComplete, this,
            [this] { statusBar()->showMessage(tr("Settings file saved succesfully"), kSaveMessageMs); });
}

void MainWindow::connectConnectionControls()
{
    connect(ui->useIPBox, &QRadioButton::toggled, this, &MainWindow::chooseSource);
    connect(ui->programButton, &QPushButton::clicked, this, &MainWindow::programOutputs);
    connect(ui->connectButton, &QPushButton::clicked, this, &MainWindow::connectDevice);
    connect(this, &MainWindow::connected, this, &MainWindow::doConnection);
}

void MainWindow::connectPriorityActions()
{
    connect(ui->proCurrentAct, &QAction::toggled, this, [this](bool checked) {
        ui->proTimingAct->setChecked(!checked);
        setPrioritizeCurrent(checked);
    });
    connect(ui->proTimingAct, &QAction::toggled, this, [this](bool checked) {
        ui->proCurrentAct->setChecked(!checked);
        setPrioritizeCurrent(!checked);
    });
}

void MainWindow::connectOutputControls(int output)
{
    const OutputControls &c = controls(output);
    const size_t i = static_cast<size_t>(output - 1);

    connect(c.currSlider, &QSlider::sliderReleased, this, [this, output] { pullBackCurrentSlider(output); });
    connect(c.pwSlider, &QSlider::sliderReleased, this, [this, output] { pullBackWidthSlider(output); });

    connect(c.currScale, QOverload<int>::of(&QSpinBox::valueChanged), c.currSlider, &MyDoubleSlider::setMax);
    connect(c.pwScale, QOverload<int>::of(&QSpinBox::valueChanged), c.pwSlider, &QSlider::setMaximum);
    connect(c.pdScale, QOverload<int>::of(&QSpinBox::valueChanged), c.pdSlider, &QSlider::setMaximum);

    connect(c.currBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this, output](double value) { currentBoxChanged(output, value); });
    connect(c.pwBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this, output](int value) { widthBoxChanged(output, value); });
    connect(c.pdBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this, output](int value) { delayBoxChanged(output, value); });

    connect(c.test, &QPushButton::clicked, this, [this, output] { testOutput(output); });

    for (QTimer *timer : {&widthRecalcTimer[i], &currentRecalcTimer[i]}) {
        timer->setInterval(kRecalcDelayMs);
        timer->setSingleShot(true);
    }
    connect(&widthRecalcTimer[i], &QTimer::timeout, this, [this, output] { recalcFromWidth(output); });
    connect(&currentRecalcTimer[i], &QTimer::timeout, this, [this, output] { recalcFromCurrent(output); });
    // Second handler of the boxes: a burst of edits runs one calculation,
    // with the last value, once the user pauses.
    connect(c.pwBox, QOverload<int>::of(&QSpinBox::valueChanged), &widthRecalcTimer[i],
            QOverload<>::of(&QTimer::start));
    connect(c.currBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), &currentRecalcTimer[i],
            QOverload<>::of(&QTimer::start));

    connect(c.repeat, QOverload<int>::of(&QSpinBox::valueChanged), this, &MainWindow::setUnsaved);
    connect(c.offTime, QOverload<int>::of(&QSpinBox::valueChanged), this, &MainWindow::setUnsaved);
    connect(c.mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MainWindow::setUnsaved);
    connect(c.source, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, output](int index) { sourceChanged(output, index); });
    connect(c.rising, &QRadioButton::toggled, this,
            [this, output](bool rising) { risingToggled(output, rising); });
}

// Thread A: the network search.  The finder and its thread clean up after
// themselves, so closing the window never waits for a search in progress.
void MainWindow::startNetworkSearch()
{
    auto *thread = new QThread;
    auto *finder = new DeviceFinder;
    finder->moveToThread(thread);
    connect(thread, &QThread::started, finder, &DeviceFinder::findDevices);
    connect(finder, &DeviceFinder::error, this, &MainWindow::reportDiscoveryError);
    connect(finder, &DeviceFinder::finished, thread, &QThread::quit);
    connect(finder, &DeviceFinder::finished, finder, &QObject::deleteLater);
    connect(finder, &DeviceFinder::finished, this, &MainWindow::addDiscoveredDevices);
    // A failed search ends its thread too, rather than leaving it idle until
    // the program exits.
    connect(finder, &DeviceFinder::error, thread, &QThread::quit);
    connect(finder, &DeviceFinder::error, finder, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// Thread B: the saved connections, with the legacy import on a first start.
void MainWindow::startSavedConnectionsLoad()
{
    qRegisterMetaType<Device_t>();
    auto *thread = new QThread;
    auto *finder = new DeviceFinder;
    finder->moveToThread(thread);
    connect(thread, &QThread::started, finder, &DeviceFinder::loadDevices);
    connect(finder, &DeviceFinder::error, this, &MainWindow::reportDiscoveryError);
    connect(finder, &DeviceFinder::finished, thread, &QThread::quit);
    connect(finder, &DeviceFinder::finished, finder, &QObject::deleteLater);
    connect(finder, &DeviceFinder::devicesLoaded, this, &MainWindow::addSavedDevices);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
