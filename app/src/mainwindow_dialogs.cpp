// The Device menu's dialogs: advanced settings, network settings, device
// information and the error list.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "devicesettingsdialog.h"
#include "errorlistdialog.h"
#include "controllergate.h"
#include "networksettingsdialog.h"
#include "vantorclient/firmware_revision.h"
#include "vantorlib.h"

#include <QMessageBox>
#include <QStatusBar>

#include <cstring>

namespace {

constexpr int kReconnectDelayMs = 3000;
// While another controller call waits, the reconnect looks again soon.
constexpr int kReconnectRecheckMs = 100;
constexpr int kAddressBufferSize = 24;
// A controller keeps far fewer errors than this; the bound only ends a
// queue that never reports itself empty.
constexpr int kMostQueueEntries = 256;

void copyAddress(const QString &text, char (&buffer)[kAddressBufferSize])
{
    const QByteArray bytes = text.toUtf8().left(kAddressBufferSize - 1);
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace

void MainWindow::showDeviceSettings()
{
    if (port == -1) {
        statusBar()->showMessage(tr("No device connected"));
        return;
    }
    quint8 spare = 0;
    const quint16 status = gate->run(tr("Read the device settings"), [&] {
        return api_get_configuration(apiPort(), &deviceSettings[0], &deviceSettings[2], &deviceSettings[4], &spare);
    });
    if (status != 0) {
        reportError(status, QStringLiteral("Get device settings"));
        return;
    }
    DeviceSettingsDialog dialog(this, deviceSettings);
    connect(&dialog, &QDialog::accepted, this, [this, spare] { applyDeviceSettings(spare); });
    dialog.exec();
}

void MainWindow::applyDeviceSettings(quint8 spare)
{
    const quint16 status = gate->run(tr("Write the device settings"), [&] {
        return api_set_configuration(apiPort(), &deviceSettings[0], &deviceSettings[2], deviceSettings[4], spare);
    });
    if (status != 0) {
        reportError(status, QStringLiteral("Set device settings"));
        return;
    }
    if (controller::deviceSettingsNeedPowerCycle(deviceType, firmwareRevision))
        QMessageBox::warning(this, tr("Power cycle needed"),
                             tr("You must power cycle the device for these changes to take effect"), QMessageBox::Ok);
}

void MainWindow::showNetworkSettings()
{
    if (port < 0)
        return;
    char ip[kAddressBufferSize] = {};
    char subnet[kAddressBufferSize] = {};
    char gateway[kAddressBufferSize] = {};
    char mac[kAddressBufferSize] = {};
    quint16 status = gate->run(tr("Read the network settings"),
                               [&] { return api_get_vantor_ipaddr(apiPort(), ip, subnet, gateway, mac); });
    if (status != 0) {
        reportError(status, QStringLiteral("Get network settings"));
        return;
    }

    NetworkSettingsDialog dialog;
    dialog.setAddresses(QString::fromLocal8Bit(ip), QString::fromLocal8Bit(subnet), QString::fromLocal8Bit(gateway),
                        QString::fromLocal8Bit(mac));
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QStringList addresses = dialog.addresses();
    copyAddress(addresses.at(0), ip);
    copyAddress(addresses.at(1), subnet);
    copyAddress(addresses.at(2), gateway);
    status = gate->run(tr("Write the network settings"),
                       [&] { return api_set_vantor_ipaddr(apiPort(), ip, subnet, gateway); });
    if (status != 0) {
        reportError(status, QStringLiteral("Set network settings"));
        return;
    }
    emit connected(false);
    reconnectTimer.start(kReconnectDelayMs);
}

// A connection the user opened meanwhile is kept: Connect would close it.
void MainWindow::reconnectAfterNetworkChange()
{
    if (port >= 0)
        return;
    if (gate->busy()) {
        reconnectTimer.start(kReconnectRecheckMs);
        return;
    }
    connectDevice();
}

void MainWindow::showDeviceInfo()
{
    if (port < 0)
        return;
    // One byte more than the library fills, so that a text of full length
    // is still terminated.
    char firmware[API_VERSION_TEXT_SIZE + 1] = {};
    char hardware[API_VERSION_TEXT_SIZE + 1] = {};
    char serial[API_VERSION_TEXT_SIZE + 1] = {};
    const quint16 status = gate->run(tr("Read the device information"),
                                     [&] { return api_get_vantor_version(apiPort(), firmware, hardware, serial); });
    if (status != 0) {
        reportError(status, QStringLiteral("Get device info"));
        return;
    }
    QMessageBox box;
    box.setWindowTitle(tr("Device info"));
    // The texts come from the controller: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(tr("%4\nFirmware version: %1\nHardware version: %2\nSerial number: %3")
                    .arg(QString::fromLatin1(firmware), QString::fromLatin1(hardware), QString::fromLatin1(serial),
                         modelName()));
    box.exec();
}

void MainWindow::showErrors()
{
    ErrorListDialog dialog(this);
    dialog.setSoftwareErrors(errorRecords);
    connect(&dialog, &ErrorListDialog::eraseReceivedErrors, this, &MainWindow::eraseErrorRecords);
    if (port >= 0)
        dialog.setDeviceErrors(readDeviceErrors());
    dialog.exec();
}

// Reading ends at the empty queue, at the first failed read (a lost
// connection fails every call) and after a bounded number of entries.
QList<DeviceError> MainWindow::readDeviceErrors()
{
    QList<DeviceError> errors;
    for (int read = 0; read < kMostQueueEntries; ++read) {
        uint16_t code = 0;
        uint8_t count = 0;
        const quint16 status = gate->run(tr("Read the device's errors"),
                                         [&] { return api_get_errors(apiPort(), &code, &count); });
        if (status != 0 || count == 0)
            break;
        errors.append(catalogued(code));
    }
    return errors;
}

void MainWindow::eraseErrorRecords()
{
    qDeleteAll(errorRecords);
    errorRecords.clear();
}
