#ifndef NEWCONNECTIONDIALOG_H
#define NEWCONNECTIONDIALOG_H

#include <QDialog>
#include <QString>

namespace Ui {
class NewConnectionDialog;
}

// A name and an address for one saved connection, new or edited.
class NewConnectionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NewConnectionDialog(QWidget *parent = nullptr);
    ~NewConnectionDialog() override;

    // "name: address" of the two fields.
    QString connectionText() const;

    // OK goes through only with an address the controller can have.
    void accept() override;

public slots:
    // Edits an existing connection text instead.
    void setInfo(QString row);

private:
    Ui::NewConnectionDialog *ui;
};

#endif // NEWCONNECTIONDIALOG_H
