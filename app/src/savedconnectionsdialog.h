#ifndef SAVEDCONNECTIONSDIALOG_H
#define SAVEDCONNECTIONSDIALOG_H

#include "vantorclient/connections_file.h"

#include <QDialog>
#include <QStringList>
#include <QStringListModel>

namespace Ui {
class SavedConnectionsDialog;
}

// The saved connections as "name: address" rows: add, edit, delete, and
// connect to one.
class SavedConnectionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SavedConnectionsDialog(QWidget *parent = nullptr);
    ~SavedConnectionsDialog() override;

    // The list as entries again, at most max.
    DeviceList getConnections(int max) const;
    // What the user added, edited and deleted, in order; empty when the
    // dialog changed nothing.
    const connections::ChangeList &changes() const { return changeList; }

signals:
    void forConnect(QString dev);

public slots:
    void setConnections(const DeviceList &devs, int max);
    void addConnection();
    void editConnection();
    void deleteSelectedConnection();
    void doConnect();

private:
    int currentRow() const;
    void refresh();

    Ui::SavedConnectionsDialog *ui;
    QStringList connectionTexts;
    connections::ChangeList changeList;
    QStringListModel model;
};

#endif // SAVEDCONNECTIONSDIALOG_H
