/*
 * Turns a name and an address into one connection text, and setInfo() splits such a text back into
 * the two fields for editing.
 */
#include "newconnectiondialog.h"
#include "ui_newconnectiondialog.h"

#include "addresscheck.h"
#include "vantorclient/connections_file.h"

NewConnectionDialog::NewConnectionDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::NewConnectionDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &NewConnectionDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

NewConnectionDialog::~NewConnectionDialog()
{
    delete ui;
}

QString NewConnectionDialog::connectionText() const
{
    // Both values go through one arg() call, so a name containing %2 stays as typed; chained calls
    // would put the address into the name.
    return QStringLiteral("%1: %2").arg(ui->nameEdit->text(), connections::canonicalAddress(ui->ipEdit->text()));
}

void NewConnectionDialog::accept()
{
    if (checkAddresses(this, {ui->ipEdit->text()}))
        QDialog::accept();
}

void NewConnectionDialog::setInfo(QString row)
{
    ui->nameEdit->setText(connections::nameOfConnectionText(row));
    ui->ipEdit->setText(connections::addressOfConnectionText(row));
    setWindowTitle(tr("Edit Connection"));
}
