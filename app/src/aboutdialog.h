#ifndef ABOUTDIALOG_H
#define ABOUTDIALOG_H

#include <QDialog>
#include <QString>

namespace Ui {
class AboutDialog;
}

// The program's version, the versions of the three libraries it runs with,
// and the notice and licence of the Qt libraries.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);
    ~AboutDialog() override;

    // A library version carries the major number in its high byte and the
    // minor in its low byte; 0x0A03 reads "10.3".
    static QString libraryVersionText(unsigned version);

    static const char *const kProgramVersion;
    static const char *const kLicenceUrl;

private:
    void showVersions();
    void showQtNotice();

    Ui::AboutDialog *ui;
};

#endif // ABOUTDIALOG_H
