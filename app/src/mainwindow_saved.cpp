// Saved connections: the list loaded at start, naming the current address,
// and the dialog that edits the list and connects to one of its entries.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "addresscheck.h"
#include "jsonloader.h"
#include "savedconnectionsdialog.h"
#include "workerthread.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QMutexLocker>
#include <QStatusBar>

namespace {

constexpr int kImportMessageMs = 7000;
constexpr int kNoFileMessageMs = 3000;
constexpr int kNameCharacters = 32;
constexpr size_t kDialogEntries = 128;

} // namespace

void MainWindow::addSavedDevices(const QStringList &saved, bool imported)
{
    QMutexLocker locker(&listLock);
    if (imported)
        statusBar()->showMessage(tr("Imported %1 devices from legacy software").arg(saved.size()), kImportMessageMs);
    for (const QString &text : saved)
        ui->ipBox->addItem(text);
}

void MainWindow::saveDevice()
{
    if (!ui->useIPBox->isChecked())
        return;
    const QString address = ui->ipBox->currentText();
    if (address.contains(QLatin1Char(':'))) {
        QMessageBox::warning(this, tr("Device already named"), tr("This device already has a name"), QMessageBox::Ok);
        return;
    }
    if (!checkAddresses(this, {address}))
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Enter Device Name"), tr("Name:"), QLineEdit::Normal, QString(),
                                               &ok)
                             .left(kNameCharacters);
    if (!ok || name.isEmpty())
        return;
    startConnectionSave(connections::makeDevice(name, address));
}

// Thread C: one append to the connections file.  Success and failure both
// end the thread and the loader.
void MainWindow::startConnectionSave(const Device_t &device)
{
    auto *loader = new JsonLoader;
    loader->setDeviceToAdd(device);
    const QString text = connections::connectionText(device);
    const QString name = connections::nameOf(device);
    const QString address = connections::addressOf(device);

    connect(loader, &JsonLoader::error, this, [this](const QString &err) {
        statusBar()->showMessage(tr("Error saving device: %1").arg(err));
        addErrorRecord(0, QStringLiteral("Saving device"), QString(), err);
    });
    connect(loader, &JsonLoader::saveComplete, this, [this, text, name, address] {
        statusBar()->showMessage(tr("Saved device %1 at address %2").arg(name, address));
        QMutexLocker locker(&listLock);
        ui->ipBox->addItem(text);
    });
    startInOwnThread(loader, &JsonLoader::addConnection, &JsonLoader::saveComplete, &JsonLoader::error);
}

void MainWindow::showSavedConnections()
{
    SavedConnectionsDialog dialog(this);
    QString chosen;
    connect(&dialog, &SavedConnectionsDialog::forConnect, this, [this, &chosen](const QString &dev) {
        ui->ipBox->setCurrentText(dev);
        ui->useIPBox->setChecked(true);
        chosen = dev;
    });

    const QString path = JsonLoader::locateConnectionsFile();
    if (path.isEmpty()) {
        statusBar()->showMessage(tr("Unable to locate connections file"), kNoFileMessageMs);
        return;
    }
    DeviceList saved;
    const bool readable = jsonLoader->readConnections(path, &saved);
    dialog.setConnections(saved, static_cast<int>(kDialogEntries));
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    dialog.exec();

    // Only what the user changed is written, onto the file as it is now:
    // entries another program saved while the dialog was open stay, and a
    // dialog closed without a change writes nothing.  A file that could
    // not be read is left as it is.
    if (!readable) {
        statusBar()->showMessage(tr("The connections file could not be read and was left unchanged"));
    } else if (!dialog.changes().empty()) {
        DeviceList written;
        if (jsonLoader->changeConnections(path, dialog.changes(), &written))
            refillAddressList(written);
    }

    if (!chosen.isEmpty())
        ui->ipBox->setCurrentText(chosen);
    if (dialog.result() == QDialog::Accepted)
        connectToChosen();
}

void MainWindow::refillAddressList(const DeviceList &entries)
{
    QMutexLocker locker(&listLock);
    ui->ipBox->clear();
    for (const Device_t &device : entries)
        ui->ipBox->addItem(connections::connectionText(device));
}

// Connect toggles: with a controller open it would only disconnect.
void MainWindow::connectToChosen()
{
    if (port >= 0)
        emit connected(false);
    connectDevice();
}
