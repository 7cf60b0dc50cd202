/*
 * Shows four address strings in a form and hands back their current text in a fixed order, which
 * accept() relies on to pick the ones it checks.
 */
#include "networksettingsdialog.h"
#include "ui_networksettingsdialog.h"

#include "addresscheck.h"

NetworkSettingsDialog::NetworkSettingsDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::NetworkSettingsDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &NetworkSettingsDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Six fixed-width groups line up better in a fixed-pitch font.
    QFont fixed(QStringLiteral("monospace"));
    // The style hint lets Qt pick another fixed-pitch font where no family is called monospace.
    fixed.setStyleHint(QFont::TypeWriter);
    ui->macBox->setFont(fixed);
}

NetworkSettingsDialog::~NetworkSettingsDialog()
{
    delete ui;
}

void NetworkSettingsDialog::setAddresses(const QString &ip, const QString &subnet, const QString &gateway,
                                         const QString &mac)
{
    ui->ipBox->setText(ip);
    ui->subnetBox->setText(subnet);
    ui->gatewayBox->setText(gateway);
    ui->macBox->setText(mac);
}

QStringList NetworkSettingsDialog::addresses() const
{
    return {ui->ipBox->text(), ui->subnetBox->text(), ui->gatewayBox->text(), ui->macBox->text()};
}

void NetworkSettingsDialog::accept()
{
    // mid(0, 3) leaves out the MAC, the last entry. When the check fails the base accept() is not
    // reached, so the dialog stays open with its text.
    if (checkAddresses(this, addresses().mid(0, 3)))
        QDialog::accept();
}
