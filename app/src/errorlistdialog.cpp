/*
 * Shows two lists of errors as plain text, each setter replacing what its pane held. The records
 * are only read while a setter runs, so the dialog keeps no pointer to them. The clear button is
 * passed on as eraseReceivedErrors for the owner to act on.
 */
#include "errorlistdialog.h"
#include "ui_errorlistdialog.h"

#include <QTextCursor>

namespace {

// Error texts come from catalogues and controllers: they are shown as
// written, never read as markup.
void appendPlainParagraph(QTextBrowser *browser, const QString &paragraph)
{
    QTextCursor cursor(browser->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, so the first paragraph goes there and no blank line
    // precedes it.
    if (!browser->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(paragraph);
}

} // namespace

ErrorListDialog::ErrorListDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowTitleHint)
    , ui(new Ui::ErrorListDialog)
{
    ui->setupUi(this);
    connect(ui->clearButton, &QPushButton::clicked, this, &ErrorListDialog::eraseReceivedErrors);
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

ErrorListDialog::~ErrorListDialog()
{
    delete ui;
}

void ErrorListDialog::setSoftwareErrors(const QList<ErrorRecord *> &records)
{
    ui->receivedErrors->clear();
    for (const ErrorRecord *record : records) {
        // One arg call fills all four places in a single pass, so a "%1" inside an error text
        // stays as written.
        const QString entry = QStringLiteral("[%4] (%1) %2: %3")
                                  .arg(record->time.toString(Qt::ISODate), record->name, record->text, record->source);
        appendPlainParagraph(ui->receivedErrors, QStringLiteral("%1\n\n").arg(entry));
    }
}

void ErrorListDialog::setDeviceErrors(const QList<DeviceError> &errors)
{
    ui->deviceErrors->clear();
    // The code may go in first, since a number brings in no place marker; name and text then fill
    // %2 and %3 together.
    for (const DeviceError &error : errors)
        appendPlainParagraph(ui->deviceErrors,
                             QStringLiteral("[%1] [%2]: %3\n\n").arg(error.code).arg(error.name, error.text));
}
