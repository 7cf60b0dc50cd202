// Two programs writing the saved connections at once: neither loses what the
// other saved, and the Saved Connections dialog writes back only its own
// change.  The other program is this test run again as a child process.
#include "desk_fixture.h"

#include "vantorclient/connections_file.h"
#include "newconnectiondialog.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include <cstring>

using namespace desk_test;

namespace {

constexpr const char *kSaveFlag = "--save-connections";

// The child: count saves "prefix i: 10.0.0.i" through the loader that Save
// Connection uses.
int saveInChild(const QString &prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        JsonLoader loader;
        bool saved = false;
        QObject::connect(&loader, &JsonLoader::saveComplete, [&] { saved = true; });
        loader.setDeviceToAdd(
            connections::makeDevice(QStringLiteral("%1 %2").arg(prefix).arg(i), QStringLiteral("10.0.0.%1").arg(i)));
        loader.addConnection();
        if (!saved)
            return 1;
    }
    return 0;
}

QProcess *startSaving(QObject *parent, const QString &prefix, int count)
{
    auto *child = new QProcess(parent);
    child->setProcessChannelMode(QProcess::ForwardedChannels);
    child->start(QCoreApplication::applicationFilePath(), {QLatin1String(kSaveFlag), prefix, QString::number(count)});
    return child;
}

QStringList savedNames()
{
    DeviceList entries;
    connections::readConnectionsFile(JsonLoader::newConnectionsFilePath(), &entries);
    QStringList names;
    for (const Device_t &device : entries)
        names << connections::nameOf(device);
    return names;
}

void writeSavedNames(const QStringList &names)
{
    DeviceList entries;
    for (const QString &name : names)
        entries.push_back(connections::makeDevice(name, QStringLiteral("10.0.1.1")));
    QString error;
    QVERIFY(connections::writeConnectionsFile(JsonLoader::newConnectionsFilePath(), entries, &error));
}

QAbstractItemView *connectionList(QWidget *dialog)
{
    return child<QAbstractItemView>(*dialog, "connectionList");
}

} // namespace

class TwoProgramsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }
    void init() { forgetSavedConnections(); }

    // Both append at full speed; without one lock across the processes a
    // read of one lands between the other's read and write.
    void savesAtOnceKeepEveryEntry()
    {
        writeSavedNames({});
        constexpr int kEach = 40;
        QProcess *other = startSaving(this, QStringLiteral("other"), kEach);
        QCOMPARE(saveInChild(QStringLiteral("this"), kEach), 0);
        QVERIFY(other->waitForFinished(30000));
        QCOMPARE(other->exitCode(), 0);

        const QStringList names = savedNames();
        QCOMPARE(names.size(), 2 * kEach);
        for (int i = 0; i < kEach; ++i) {
            QVERIFY(names.contains(QStringLiteral("this %1").arg(i)));
            QVERIFY(names.contains(QStringLiteral("other %1").arg(i)));
        }
    }

    // The other program saves while the dialog is open; the dialog then
    // closes with no change, deletes its entry, or edits it.
    void dialogKeepsWhatAnotherProgramSaved_data()
    {
        QTest::addColumn<QString>("doInDialog");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing") << QString() << QStringList{"first", "other 0"};
        QTest::newRow("delete") << "delete" << QStringList{"other 0"};
        QTest::newRow("edit") << "edit" << QStringList{"renamed", "other 0"};
    }

    void dialogKeepsWhatAnotherProgramSaved()
    {
        QFETCH(QString, doInDialog);
        QFETCH(QStringList, expected);

        writeSavedNames({QStringLiteral("first")});
        MainWindow window;
        QTRY_COMPARE(child<QComboBox>(window, "ipBox")->count(), 1);
        const QByteArray untouched = readFile(JsonLoader::newConnectionsFilePath());
        dismissModalDialogs([&] { action(window, "savedConnsAct")->trigger(); },
                            [&](QWidget *modal) {
            if (auto *entry = qobject_cast<NewConnectionDialog *>(modal)) {
                child<QLineEdit>(*entry, "nameEdit")->setText(QStringLiteral("renamed"));
                entry->accept();
                return;
            }
            QProcess *other = startSaving(modal, QStringLiteral("other"), 1);
            QVERIFY(other->waitForFinished(30000));
            QCOMPARE(other->exitCode(), 0);
            connectionList(modal)->setCurrentIndex(connectionList(modal)->model()->index(0, 0));
            if (doInDialog == QLatin1String("delete"))
                child<QAbstractButton>(*modal, "deleteButton")->click();
            else if (doInDialog == QLatin1String("edit"))
                child<QAbstractButton>(*modal, "editButton")->click();
            else
                QVERIFY(readFile(JsonLoader::newConnectionsFilePath()) != untouched);
        });
        QCOMPARE(savedNames(), expected);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], kSaveFlag) == 0) {
        QCoreApplication app(argc, argv);
        return saveInChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    QApplication app(argc, argv);
    TwoProgramsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "two_programs_test.moc"
