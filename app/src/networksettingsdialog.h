#ifndef NETWORKSETTINGSDIALOG_H
#define NETWORKSETTINGSDIALOG_H

#include <QDialog>
#include <QStringList>

namespace Ui {
class NetworkSettingsDialog;
}

// A controller's IPv4 address, subnet mask and gateway, and its MAC address
// for reading only.
class NetworkSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NetworkSettingsDialog(QWidget *parent = nullptr);
    ~NetworkSettingsDialog() override;

    void setAddresses(const QString &ip, const QString &subnet, const QString &gateway, const QString &mac);
    // IP, subnet, gateway and MAC, as shown without the mask's blanks.
    QStringList addresses() const;

    // Save goes through only with three addresses the controller can take.
    void accept() override;

private:
    Ui::NetworkSettingsDialog *ui;
};

#endif // NETWORKSETTINGSDIALOG_H
