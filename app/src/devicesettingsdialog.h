#ifndef DEVICESETTINGSDIALOG_H
#define DEVICESETTINGSDIALOG_H

#include <QDialog>
#include <QtGlobal>

namespace Ui {
class DeviceSettingsDialog;
}

// The controller's five device-wide settings (both slew rates, both
// differential inputs, the 48 V limit), edited in place in the caller's
// record: every change lands there at once.
class DeviceSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    DeviceSettingsDialog(QWidget *parent, quint8 *record);
    ~DeviceSettingsDialog() override;

private:
    void showSettings();
    void connectControls();

    Ui::DeviceSettingsDialog *ui;
    quint8 *settings;
};

#endif // DEVICESETTINGSDIALOG_H
