// Settings profiles: both outputs saved as a JSON profile, and loaded back
// from one or from a ".str" profile of the older software.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "jsonloader.h"
#include "vantorclient/profile_file.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

// A folder that does not exist would be offered as the file's name.
QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

void MainWindow::saveFile()
{
    DeviceConfig config{};
    config.channel[0] = editor1->build();
    config.channel[1] = editor2->build();
    const QString name = chooseProfileToSave();
    if (!name.isEmpty())
        jsonLoader->saveProfile(name, config);
}

// A name typed without an extension gets ".json", or Load's filter would
// hide the profile.  The file dialog only asked about the name as typed, so
// replacing an existing NAME.json is asked here; No goes back to the dialog.
QString MainWindow::chooseProfileToSave()
{
    QString suggested = documentsFolder();
    for (;;) {
        QString name = QFileDialog::getSaveFileName(this, tr("Open settings file"), suggested,
                                                    tr("Vantor Settings Files (*.json)"));
        if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
            return name;
        name += QStringLiteral(".json");
        if (!QFileInfo::exists(name))
            return name;
        const QMessageBox::StandardButton answer = QMessageBox::warning(
            this, tr("Open settings file"),
            tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(name).fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            return name;
        suggested = name;
    }
}

void MainWindow::loadFile()
{
    const QString name = QFileDialog::getOpenFileName(this, tr("Open settings file"), documentsFolder(),
                                                      tr("Vantor Profile (*.json);;Legacy Profile (*.str)"));
    if (name.isEmpty())
        return;
    if (!QFileInfo::exists(name)) {
        QMessageBox::warning(this, tr("File does not exist"), tr("Selected settings file does not exist"),
                             QMessageBox::Ok);
        return;
    }
    if (!profile::isLegacyProfile(name)) {
        jsonLoader->loadFile(name);
        return;
    }
    ChannelConfig output1{};
    ChannelConfig output2{};
    if (!profile::readLegacyProfile(name, &output1, &output2)) {
        QMessageBox::warning(this, tr("Error opening file"), tr("Selected STR file could not be opened for reading"),
                             QMessageBox::Ok);
        return;
    }
    applyOutputConfigs(output1, output2);
}
