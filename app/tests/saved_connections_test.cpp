// Saved connections in the real window: the first start's import, the list
// at start, naming the current address in a thread of its own, and the
// dialog that edits the list and connects; the file is never cut down or
// lost between writers.
#include "desk_fixture.h"

#include "vantorclient/connections_file.h"
#include "file_size_limit.h"
#include "newconnectiondialog.h"
#include "savedconnectionsdialog.h"

#include <QAbstractItemView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

using namespace desk_test;

namespace {

QString connectionsFile()
{
    // The path comes from the loader and is not spelled out here, so the tests read and write the
    // same file that the loader names.
    return JsonLoader::newConnectionsFilePath();
}

// Reads the file afresh on each call, so QTRY_COMPARE can poll it until a save running in another
// thread has landed.
QStringList savedTexts()
{
    DeviceList entries;
    connections::readConnectionsFile(connectionsFile(), &entries);
    QStringList texts;
    for (const Device_t &device : entries)
        texts << connections::connectionText(device);
    return texts;
}

// QVERIFY returns from this helper only: a failed write marks the test as failed, but the caller's
// remaining lines still run.
void writeSaved(const QStringList &texts)
{
    DeviceList entries;
    for (const QString &text : texts)
        entries.push_back(connections::deviceFromConnectionText(text));
    QString error;
    QVERIFY(connections::writeConnectionsFile(connectionsFile(), entries, &error));
}

QStringList numberedTexts(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QStringLiteral("unit %1: 10.0.%2.%3").arg(i).arg(i / 256).arg(i % 256);
    return texts;
}

QStringList listed(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Names the current address the way the user does: the name dialog, typed
// into and accepted.
void saveCurrentAddressAs(MainWindow &window, const QString &name)
{
    const int closed = dismissModalDialogs([&] { window.saveDevice(); },
                                           [&](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        QVERIFY(input != nullptr);
        input->setTextValue(name);
        input->accept();
    });
    // A QVERIFY that fails in the handler leaves just the handler, and with no dialog the handler
    // would not run at all. The count catches a save that never asked for a name.
    QCOMPARE(closed, 1);
}

// Sets the box's edit text instead of picking an entry, so a test can pass an address that is not
// listed, or not valid.
void chooseAddress(MainWindow &window, const QString &text)
{
    child<QAbstractButton>(window, "useIPBox")->click();
    child<QComboBox>(window, "ipBox")->setEditText(text);
}

QAbstractItemView *connectionList(QWidget *dialog)
{
    return child<QAbstractItemView>(*dialog, "connectionList");
}

} // namespace

// A window takes in the saved list when it starts, so a test that needs entries writes them before
// it creates its MainWindow. Checks that depend on the start or on a save thread poll with QTRY;
// those made after a dialog has closed compare at once.
class SavedConnectionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }
    // Runs before each test function and each data row, so no entry written by one test is seen by
    // the next.
    void init() { forgetSavedConnections(); }

    void firstStartWritesAnEmptyListThatASaveExtends()
    {
        MainWindow window;
        QTRY_COMPARE(statusText(window), QStringLiteral("Imported 0 devices from legacy software"));
        // An import that finds nothing still leaves a file, holding an empty list.
        QCOMPARE(readFile(connectionsFile()).trimmed(), QByteArray("[\n]"));

        chooseAddress(window, QStringLiteral("127.0.0.1"));
        // 40 letters are typed and 32 are kept. The file, the status text and the address box must
        // all show the same shortened name.
        saveCurrentAddressAs(window, QString(40, QLatin1Char('n')));
        const QString saved = QString(32, QLatin1Char('n')) + QStringLiteral(": 127.0.0.1");
        QTRY_COMPARE(savedTexts(), QStringList{saved});
        QTRY_COMPARE(statusText(window),
                     QStringLiteral("Saved device %1 at address 127.0.0.1").arg(QString(32, QLatin1Char('n'))));
        QCOMPARE(listed(child<QComboBox>(window, "ipBox")), QStringList{saved});
    }

    void legacyFilesAreImportedOnce()
    {
        QByteArray legacy(110, '\0');
        for (const char *entry : {"first:::192.168.1.5", "other:::192.168.1.6", "last:::192.168.1.5"})
            legacy += QByteArray(entry) + ":::\x06" + QByteArray(5, '\0');
        writeFile(configHome() + QStringLiteral("/Orvanel/Vantor 58E Configuration/tcpdata.bin"), legacy);

        // Created only after the legacy file is in place, because the import runs as the window
        // starts.
        MainWindow window;
        QTRY_COMPARE(statusText(window), QStringLiteral("Imported 2 devices from legacy software"));
        const QStringList expected{QStringLiteral("last: 192.168.1.5"), QStringLiteral("other: 192.168.1.6")};
        QCOMPARE(listed(child<QComboBox>(window, "ipBox")), expected);
        QCOMPARE(savedTexts(), expected);
    }

    void savingANamedOrInvalidAddressIsRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("title");
        // The text already carries a name before the address, so there is nothing left to name.
        QTest::newRow("already named") << QStringLiteral("bench: 10.0.0.1") << QStringLiteral("Device already named");
        QTest::newRow("above 255") << QStringLiteral("999.999.999.999") << QStringLiteral("Invalid address");
        QTest::newRow("empty") << QString() << QStringLiteral("Invalid address");
    }

    void savingANamedOrInvalidAddressIsRefused()
    {
        QFETCH(QString, address);
        QFETCH(QString, title);
        writeSaved({});
        MainWindow window;
        chooseAddress(window, address);
        QStringList titles;
        // Titles of all the dialogs are collected, so the comparison also fails if the name dialog
        // opens before or after the refusal.
        dismissModalDialogs([&] { window.saveDevice(); }, [&](QWidget *modal) { titles << modal->windowTitle(); });
        QCOMPARE(titles, QStringList{title});
        // Polling would prove nothing here, as the list is empty from the outset and would match
        // at once. The fixed wait gives a save started by mistake time to reach the file.
        QTest::qWait(100);
        QCOMPARE(savedTexts(), QStringList());
    }

    // Each save appends in its own thread; held one after the other, two at
    // once both land.
    void twoSavesAtOnceKeepBoth()
    {
        writeSaved({});
        MainWindow window;
        chooseAddress(window, QStringLiteral("10.0.0.1"));
        saveCurrentAddressAs(window, QStringLiteral("a"));
        chooseAddress(window, QStringLiteral("10.0.0.2"));
        // Started without waiting for the first save to reach the file, so the two threads may
        // overlap.
        saveCurrentAddressAs(window, QStringLiteral("b"));
        QTRY_COMPARE(savedTexts().size(), 2);
        QStringList texts = savedTexts();
        // Either thread may append first, so the order in the file is not fixed.
        texts.sort();
        QCOMPARE(texts, (QStringList{QStringLiteral("a: 10.0.0.1"), QStringLiteral("b: 10.0.0.2")}));
    }

    // The start lists 64, the dialog holds 128, and Cancel still writes its
    // change: with the entries past those 128 kept.
    void dialogWritesBackItsListAndKeepsTheRest()
    {
        // Two more than the dialog holds. Deleting the first row leaves 127 in the dialog, and the
        // two beyond its limit must follow them: 129 in the file.
        const QStringList all = numberedTexts(130);
        writeSaved(all);
        MainWindow window;
        auto *ipBox = child<QComboBox>(window, "ipBox");
        QTRY_COMPARE(ipBox->count(), 64);

        int rows = 0;
        dismissModalDialogs([&] { action(window, "savedConnsAct")->trigger(); },
                            [&](QWidget *dialog) {
            rows = connectionList(dialog)->model()->rowCount();
            // Delete works on the current row, so one has to be chosen first.
            connectionList(dialog)->setCurrentIndex(connectionList(dialog)->model()->index(0, 0));
            child<QAbstractButton>(*dialog, "deleteButton")->click();
        });
        QCOMPARE(rows, 128);
        const QStringList expected = all.mid(1);
        QCOMPARE(savedTexts(), expected);
        // The address box held 64 entries after the start; once the dialog has closed it shows the
        // whole written list, all 129.
        QCOMPARE(listed(ipBox), expected);
    }

    void dialogLeavesAnUnreadableFileAlone()
    {
        // Well-formed JSON, but an object where a list is expected, so it is the content that
        // cannot be used and not the syntax.
        const QByteArray broken("{\"name\": \"not a list\"}");
        writeFile(connectionsFile(), broken);
        MainWindow window;
        const int closed = dismissModalDialogs([&] { action(window, "savedConnsAct")->trigger(); });
        QCOMPARE(closed, 1);
        QCOMPARE(readFile(connectionsFile()), broken);
    }

    void noFileNoDialog()
    {
        MainWindow window;
        // The start itself writes the file when there is none. Removing it before that has
        // happened would let the import put it back.
        QTRY_VERIFY(QFileInfo::exists(connectionsFile()));
        QVERIFY(QFile::remove(connectionsFile()));
        const int closed = dismissModalDialogs([&] { action(window, "savedConnsAct")->trigger(); });
        QCOMPARE(closed, 0);
        QCOMPARE(statusText(window), QStringLiteral("Unable to locate connections file"));
    }

    // A save or a dialog whose write fails (no file may grow) leaves the
    // file as it was and says so, never that it saved.
    void failedWritesKeepTheFile()
    {
        const QStringList old = numberedTexts(3);
        writeSaved(old);
        // Kept as raw bytes, so that even a rewrite with the same entries in another layout would
        // be noticed.
        const QByteArray before = readFile(connectionsFile());
        MainWindow window;
        auto *ipBox = child<QComboBox>(window, "ipBox");
        QTRY_COMPARE(ipBox->count(), 3);
        QStringList titles;
        {
            // The limit lasts as long as this block, so both failing writes have to happen inside
            // it.
            TinyFileSizeLimit limit;
            chooseAddress(window, QStringLiteral("10.0.0.9"));
            saveCurrentAddressAs(window, QStringLiteral("bench"));
            // The save runs in its own thread. Leaving the block before it has failed could let
            // the write go through after all.
            QTRY_VERIFY(statusText(window).startsWith(QLatin1String("Error saving device: Error '")));
            dismissModalDialogs([&] { action(window, "savedConnsAct")->trigger(); },
                                [&](QWidget *modal) {
                titles << modal->windowTitle();
                // A dialog that changes nothing writes nothing; this one deletes.
                if (qobject_cast<SavedConnectionsDialog *>(modal)) {
                    connectionList(modal)->setCurrentIndex(connectionList(modal)->model()->index(0, 0));
                    child<QAbstractButton>(*modal, "deleteButton")->click();
                }
            });
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("Saved Connections"), QStringLiteral("Error")}));
        QCOMPARE(readFile(connectionsFile()), before);
        // Only the failed save is recorded here. The dialog's failure is told by its own "Error"
        // box, seen in the titles above.
        QCOMPARE(window.receivedErrors().size(), 1);
        QCOMPARE(window.receivedErrors().first()->source, QStringLiteral("Saving device"));
        // Still three: "bench" was not added, and the entry deleted in the dialog is not gone from
        // the box.
        QCOMPARE(ipBox->count(), 3);
    }

    // Edit splits at the last colon, an address above 255 keeps the entry
    // dialog open, and the edited list is what the file then holds.
    void entriesAreEditedAndAdded()
    {
        writeSaved({QStringLiteral("line 2: left: 10.0.0.1")});
        MainWindow window;
        QStringList seen;
        dismissModalDialogs([&] { action(window, "savedConnsAct")->trigger(); },
                            [&](QWidget *modal) {
            seen << modal->windowTitle();
            // The handler is entered again for each dialog opened from within it, so it tells them
            // apart by type, and the two uses of the entry dialog by title.
            if (auto *entry = qobject_cast<NewConnectionDialog *>(modal)) {
                auto *name = child<QLineEdit>(*entry, "nameEdit");
                auto *ip = child<QLineEdit>(*entry, "ipEdit");
                if (entry->windowTitle() == QLatin1String("Edit Connection")) {
                    QCOMPARE(name->text(), QStringLiteral("line 2: left"));
                    QCOMPARE(ip->text(), QStringLiteral("10.0.0.1"));
                    ip->setText(QStringLiteral("10.0.0.2"));
                } else {
                    name->setText(QStringLiteral("cam"));
                    ip->setText(QStringLiteral("999.0.0.5"));
                    // The warning comes to this same handler, matches neither branch and is merely
                    // recorded, which is why "Invalid address" ends the list of titles.
                    entry->accept(); // refused: a warning, and the dialog stays
                    QVERIFY(entry->isVisible());
                    ip->setText(QStringLiteral("10.0.0.5"));
                }
                entry->accept();
            } else if (qobject_cast<SavedConnectionsDialog *>(modal)) {
                connectionList(modal)->setCurrentIndex(connectionList(modal)->model()->index(0, 0));
                child<QAbstractButton>(*modal, "editButton")->click();
                // Reached only once the edit dialog has closed, since the click before it returns
                // after that; the order of the titles relies on this.
                child<QAbstractButton>(*modal, "addButton")->click();
            }
        });
        QCOMPARE(seen, (QStringList{QStringLiteral("Saved Connections"), QStringLiteral("Edit Connection"),
                                    QStringLiteral("New Connection"), QStringLiteral("Invalid address")}));
        // The edited entry keeps its place and the new one goes to the end.
        QCOMPARE(savedTexts(),
                 (QStringList{QStringLiteral("line 2: left: 10.0.0.2"), QStringLiteral("cam: 10.0.0.5")}));
    }

    // Connect of the window toggles; choosing a connection while connected
    // must end up connected to it, not disconnected.
    void connectInTheDialogWhileConnected()
    {
        SimulatedController controller(Generation::Second);
        writeSaved({QStringLiteral("bench: 127.0.0.1")});
        MainWindow window;
        connectOver(window, Link::Tcp);
        QCOMPARE(window.openPort(), 25);

        dismissModalDialogs([&] { action(window, "savedConnsAct")->trigger(); },
                            [&](QWidget *dialog) {
            connectionList(dialog)->setCurrentIndex(connectionList(dialog)->model()->index(0, 0));
            child<QAbstractButton>(*dialog, "connectButton")->click();
        });
        // The same port as before the dialog. Had the click merely toggled the connection, the
        // window would now be disconnected and the port would differ.
        QCOMPARE(window.openPort(), 25);
        QCOMPARE(child<QAbstractButton>(window, "connectButton")->text(), QStringLiteral("Disconnect"));
        QCOMPARE(child<QComboBox>(window, "ipBox")->currentText(), QStringLiteral("bench: 127.0.0.1"));
        // Going over to the chosen connection must not report an error on the way.
        QVERIFY2(window.receivedErrors().isEmpty(), qPrintable(errorSummary(window)));
    }
};

// The class with Q_OBJECT is declared in this source and not in a header, so its moc output has to
// be included after it.
QTEST_MAIN(SavedConnectionsTest)
#include "saved_connections_test.moc"
