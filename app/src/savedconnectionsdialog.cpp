/*
 * Edits a list of saved connections held as texts and records what the user did to it. The texts
 * are the working copy: each operation changes them, and refresh() copies them to the list's
 * model. Adding, editing and deleting also append to a change list, in order, with entries parsed
 * from the texts. Connecting emits the selected text and closes the dialog.
 */
#include "savedconnectionsdialog.h"
#include "ui_savedconnectionsdialog.h"

#include "newconnectiondialog.h"

SavedConnectionsDialog::SavedConnectionsDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SavedConnectionsDialog)
{
    ui->setupUi(this);
    ui->connectionList->setModel(&model);
    connect(ui->addButton, &QPushButton::clicked, this, &SavedConnectionsDialog::addConnection);
    connect(ui->editButton, &QPushButton::clicked, this, &SavedConnectionsDialog::editConnection);
    connect(ui->deleteButton, &QPushButton::clicked, this, &SavedConnectionsDialog::deleteSelectedConnection);
    connect(ui->connectButton, &QPushButton::clicked, this, &SavedConnectionsDialog::doConnect);
}

SavedConnectionsDialog::~SavedConnectionsDialog()
{
    delete ui;
}

DeviceList SavedConnectionsDialog::getConnections(int max) const
{
    DeviceList entries;
    for (int i = 0; i < connectionTexts.size() && i < max; ++i)
        entries.push_back(connections::deviceFromConnectionText(connectionTexts.at(i)));
    return entries;
}

// Replaces the whole list and drops entries past max. Nothing is added to changeList, which holds
// the user's own actions.
void SavedConnectionsDialog::setConnections(const DeviceList &devs, int max)
{
    connectionTexts.clear();
    for (size_t i = 0; i < devs.size() && i < static_cast<size_t>(max); ++i)
        connectionTexts << connections::connectionText(devs[i]);
    refresh();
}

void SavedConnectionsDialog::addConnection()
{
    NewConnectionDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    connectionTexts << dialog.connectionText();
    // An added entry has no predecessor, so the old device stays empty.
    changeList.push_back(
        {connections::Change::Kind::Add, {}, connections::deviceFromConnectionText(dialog.connectionText())});
    refresh();
}

void SavedConnectionsDialog::editConnection()
{
    const int row = currentRow();
    if (row < 0)
        return;
    NewConnectionDialog dialog;
    dialog.setInfo(connectionTexts.at(row));
    // Accepting the dialog with the text unchanged records nothing.
    if (dialog.exec() == QDialog::Accepted && dialog.connectionText() != connectionTexts.at(row)) {
        // Recorded before the row is overwritten, because the old entry is parsed from the text
        // still in it.
        changeList.push_back({connections::Change::Kind::Replace,
                              connections::deviceFromConnectionText(connectionTexts.at(row)),
                              connections::deviceFromConnectionText(dialog.connectionText())});
        connectionTexts[row] = dialog.connectionText();
    }
    refresh();
}

void SavedConnectionsDialog::deleteSelectedConnection()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Must come before removeAt: afterwards the row holds the next connection or is past the end.
    changeList.push_back(
        {connections::Change::Kind::Remove, connections::deviceFromConnectionText(connectionTexts.at(row)), {}});
    connectionTexts.removeAt(row);
    refresh();
}

void SavedConnectionsDialog::doConnect()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Directly connected receivers run here, before the dialog is accepted.
    emit forConnect(connectionTexts.at(row));
    accept();
}

// -1 unless the current row is one of the list's.
int SavedConnectionsDialog::currentRow() const
{
    // An invalid index has row -1, which passes the comparison and is returned as it is; callers
    // just test for a negative row.
    const int row = ui->connectionList->currentIndex().row();
    return row < connectionTexts.size() ? row : -1;
}

void SavedConnectionsDialog::refresh()
{
    // Resets the model, so the view loses its current row and the user has to pick one again.
    model.setStringList(connectionTexts);
}
