#ifndef ERRORLISTDIALOG_H
#define ERRORLISTDIALOG_H

#include "deviceerror.h"
#include "errorrecord.h"

#include <QDialog>
#include <QList>

class QTextBrowser;

namespace Ui {
class ErrorListDialog;
}

// The errors the program reported and those the controller held in its
// queue when the dialog opened.  Clear empties both and asks the owner to
// forget its own.
class ErrorListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ErrorListDialog(QWidget *parent = nullptr);
    ~ErrorListDialog() override;

    void setSoftwareErrors(const QList<ErrorRecord *> &records);
    void setDeviceErrors(const QList<DeviceError> &errors);

signals:
    void eraseReceivedErrors();

private:
    Ui::ErrorListDialog *ui;
};

#endif // ERRORLISTDIALOG_H
