// Opening and closing the connection, reading both outputs after opening,
// the keep-alive poll and the one path every failure is reported through.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "addresscheck.h"
#include "controllergate.h"
#include "vantorclient/controller_model.h"
#include "vantorclient/firmware_revision.h"
#include "vantorclient/statuses.h"
#include "vantorlib.h"

#include <QMutexLocker>
#include <QPixmap>

#include <cstring>

namespace {

constexpr int kNetworkPort = 25;
constexpr int kConnectedMessageMs = 5000;
constexpr int kDisconnectedMessageMs = 3000;

// Saved entries ("name: address") and bare addresses both work, whatever
// colons the name holds.  A last colon with no blank after it is no entry's:
// it is an ADDRESS:PORT typed or given on the command line, and goes to the
// library whole rather than cut to the digits after the colon.
QByteArray addressOf(const QString &entry)
{
    const int colon = entry.lastIndexOf(QLatin1Char(':'));
    const bool addressWithPort = colon >= 0 && colon + 1 < entry.size() && entry.at(colon + 1) != QLatin1Char(' ');
    const QString address = addressWithPort ? entry : connections::addressOfConnectionText(entry);
    return address.toLatin1().left(kLongestControllerAddress);
}

} // namespace

void MainWindow::chooseSource(bool useAddress)
{
    ui->ipBox->setEnabled(useAddress);
    ui->portSelect->setEnabled(!useAddress);
}

void MainWindow::connectDevice()
{
    if (port >= 0) {
        emit connected(false);
        return;
    }
    if (openSelectedDevice()) {
        deviceType = gate->run(tr("Connect"), [this] { return api_connected_device(apiPort()); });
        gate->setController(tr("%1 %2").arg(modelName(), controllerPlace));
        emit connected(true);
    }
}

void MainWindow::connectToAddress(const QString &address)
{
    ui->useIPBox->setChecked(true);
    ui->ipBox->setEditText(address);
    connectDevice();
}

void MainWindow::connectToUsbPort(int usbPort)
{
    ui->useUSBBox->setChecked(true);
    ui->portSelect->setCurrentIndex(usbPort);
    connectDevice();
}

bool MainWindow::openSelectedDevice()
{
    quint16 status = 0;
    QString source;
    if (ui->useIPBox->isChecked()) {
        char address[kLongestControllerAddress + 1] = {};
        const QByteArray text = addressOf(ui->ipBox->currentText());
        std::memcpy(address, text.constData(), static_cast<size_t>(text.size()));
        port = kNetworkPort;
        controllerPlace = tr("at %1").arg(QString::fromLatin1(address));
        gate->setController(tr("the controller %1").arg(controllerPlace));
        status = gate->run(tr("Connect"), [&] { return api_connect(apiPort(), controller::kUsbProduct, address); });
        source = QStringLiteral("API connect");
    } else {
        port = ui->portSelect->currentIndex();
        controllerPlace = tr("on USB port %1").arg(port);
        gate->setController(tr("the controller %1").arg(controllerPlace));
        status = gate->run(tr("Connect"), [&] { return api_init(apiPort(), controller::kUsbProduct, nullptr); });
        source = QStringLiteral("API init");
    }
    if (status != 0) {
        reportError(status, source);
        if (!ui->useIPBox->isChecked() && api_usb_access_denied())
            statusBar()->showMessage(tr("No permission to open the controller on USB: install the "
                                        "udev rule (70-vantor-controller.rules), then replug it"));
        port = -1;
        return false;
    }
    return true;
}

void MainWindow::doConnection(bool connection)
{
    if (!connection) {
        showDisconnectedState();
        return;
    }

    // One byte more than the library fills, so that a text of full length
    // is still terminated.
    char firmware[API_VERSION_TEXT_SIZE + 1] = {};
    char hardware[API_VERSION_TEXT_SIZE + 1] = {};
    char serial[API_VERSION_TEXT_SIZE + 1] = {};
    gate->run(tr("Read the firmware version"),
              [&] { return api_get_vantor_version(apiPort(), firmware, hardware, serial); });
    // A revision left from an earlier controller must not decide anything
    // about this one: a text that names none reads as 0.
    firmwareRevision = controller::firmwareRevision(firmware);

    for (OutputEditor *outputEditor : editors())
        outputEditor->attach(apiPort());
    // An output that could not be read stays disabled; the other is still
    // read.
    for (OutputEditor *outputEditor : editors()) {
        if (outputEditor->read(deviceType))
            validOutputs = static_cast<quint8>(validOutputs | (1u << (outputEditor->output() - 1)));
    }

    showConnectedState();
}

void MainWindow::showConnectedState()
{
    ui->connectButton->setText(tr("Disconnect"));
    ui->programButton->setEnabled(true);
    ui->useIPBox->setEnabled(false);
    if (ui->useIPBox->isChecked())
        ui->ipBox->setEnabled(false);

    statusBar()->showMessage(tr("Connected to %1").arg(modelName()), kConnectedMessageMs);

    keepaliveTimer->start();
    ui->ledLabel->setEnabled(true);
    showLed(":/icons/led_on.png");

    if (ui->useIPBox->isChecked())
        ui->saveDeviceAct->setEnabled(true);
    ui->portSelect->setEnabled(false);
    ui->useUSBBox->setEnabled(false);
}

void MainWindow::showDisconnectedState()
{
    keepaliveTimer->stop();

    for (OutputEditor *outputEditor : editors())
        outputEditor->detach();

    ui->connectButton->setText(tr("Connect"));
    ui->programButton->setEnabled(false);
    ui->useIPBox->setEnabled(true);
    if (ui->useIPBox->isChecked())
        ui->ipBox->setEnabled(true);
    else
        ui->portSelect->setEnabled(true);

    statusBar()->showMessage(tr("Disconnected"), kDisconnectedMessageMs);

    if (port >= 0) {
        gate->run(tr("Disconnect"), [this] { return api_shutdown(apiPort()); });
        port = -1;
    }

    showLed(":/icons/led_disconn.png");
    ui->saveDeviceAct->setEnabled(false);
    ui->useUSBBox->setEnabled(true);
}

// A tick during another call's wait polls once that call is done; by then
// the connection may be gone.
void MainWindow::keepAlive()
{
    if (port < 0)
        return;
    const quint16 status = gate->run(tr("Keep-alive poll"), [this] { return api_get_status(apiPort()); });
    if (status == 0)
        return;
    reportError(status, tr("Keepalive Timer"));
    doConnection(false);
}

void MainWindow::reportError(quint16 code, QString source)
{
    const DeviceError entry = catalogued(code);
    showLed(":/icons/led_red.png");
    statusBar()->showMessage(tr("Error %1").arg(entry.name));
    addErrorRecord(code, source, entry.name, entry.text);
}

DeviceError MainWindow::catalogued(quint16 code)
{
    return {static_cast<qint16>(code), QString::fromStdString(controller::statusName(code)),
            QString::fromStdString(controller::statusText(code))};
}

QString MainWindow::modelName() const
{
    return QString::fromLatin1(controller::modelName(deviceType));
}

void MainWindow::addErrorRecord(quint16 code, const QString &source, const QString &name, const QString &text)
{
    errorRecords.append(new ErrorRecord{code, source, name, text, QDateTime::currentDateTime()});
}

void MainWindow::showLed(const char *image)
{
    ui->ledLabel->setPixmap(QPixmap(QString::fromLatin1(image)));
}

void MainWindow::addDiscoveredDevices(const QStringList &devices)
{
    QMutexLocker locker(&listLock);
    for (const QString &device : devices)
        ui->ipBox->addItem(device);
}

void MainWindow::reportDiscoveryError(const QString &err)
{
    statusBar()->showMessage(tr("Error finding devices: %1").arg(err));
    addErrorRecord(0, QStringLiteral("Finding devices"), QString(), err);
}
