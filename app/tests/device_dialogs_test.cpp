// The Device menu against simulated controllers: advanced settings with the
// power-cycle notice, network settings with the reconnect, device
// information, and the error list with the controller's queue.
#include "desk_fixture.h"

#include "devicesettingsdialog.h"
#include "errorlistdialog.h"
#include "networksettingsdialog.h"
#include "vantorlib.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

using namespace desk_test;

// Drives the Device menu's dialogs the way a user would and checks the outcome at both ends: what
// the window shows and what the simulated controller holds. Tests that need a controller build
// one, connect a MainWindow to it, trigger a menu action inside dismissModalDialogs and work on
// each dialog in the callback. Results are then read back through the library over the window's
// own port, or straight from the simulator. The metatype declared here lets data rows carry a
// Generation.
Q_DECLARE_METATYPE(desk_test::Generation)

namespace {

// Index 0 belongs to output 1 and index 1 to output 2: checking op1_diff is expected in
// differential[0], choosing op2_slew in slew[1].
struct DeviceSettings
{
    uint8_t slew[2] = {};
    uint8_t differential[2] = {};
    uint8_t limit = 0;
};

// Asks the controller through the library rather than the dialog, so a dialog that merely
// remembers its edits cannot pass. The window must be connected: openPort() is -1 otherwise, which
// the cast would turn into port 255.
DeviceSettings readSettings(MainWindow &window)
{
    DeviceSettings settings;
    uint8_t spare = 0;
    const auto port = static_cast<uint8_t>(window.openPort());
    const uint16_t status = api_get_configuration(port, settings.slew, settings.differential, &settings.limit, &spare);
    // A failed read only leaves a warning in the test log; the caller still gets the struct, with
    // zeros wherever nothing was filled in.
    if (status != 0)
        qWarning("api_get_configuration: %u", status);
    return settings;
}

void pressButton(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    child<QDialogButtonBox>(*dialog, "buttonBox")->button(which)->click();
}

// Edits the advanced settings and presses OK or Cancel; the titles of every
// box that opened, the dialog first.
QStringList editDeviceSettings(MainWindow &window, QDialogButtonBox::StandardButton press)
{
    QStringList titles;
    // The callback also runs for a box that follows the dialog, so one list collects the titles in
    // the order of opening.
    dismissModalDialogs([&] { action(window, "deviceSettingsAct")->trigger(); },
                        [&](QWidget *modal) {
        titles << modal->windowTitle();
        // The power-cycle notice comes through here too. It has none of the controls below, so
        // only its title is kept.
        if (qobject_cast<DeviceSettingsDialog *>(modal) == nullptr)
            return;
        // One per-output setting is edited for each output, so swapped outputs would show up in
        // the values read back.
        child<QComboBox>(*modal, "op2_slew")->setCurrentIndex(1);
        child<QCheckBox>(*modal, "op1_diff")->setChecked(true);
        child<QCheckBox>(*modal, "limit")->setChecked(true);
        pressButton(modal, press);
    });
    return titles;
}

QString networkMessage(const vantorsim::Gen2Network &network)
{
    return QStringLiteral("%1 %2 %3").arg(network.address, 8, 16).arg(network.mask, 8, 16).arg(network.gateway, 8, 16);
}

} // namespace

// Qt Test runs the private slots in order and feeds each test from the _data slot of the same
// name. No state passes between tests through members. Where a controller is used it is declared
// before the window, so the window is destroyed first, while its controller still exists.
class DeviceDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }

    void withoutAConnection()
    {
        MainWindow window;
        // A result of 0 means that the action opened no dialog at all; the refusal shows only in
        // the status text.
        for (const char *name : {"deviceSettingsAct", "netSetsAct", "deviceInfoAct"})
            QCOMPARE(dismissModalDialogs([&] { action(window, name)->trigger(); }), 0);
        QCOMPARE(statusText(window), QStringLiteral("No device connected"));
        QVERIFY(window.receivedErrors().isEmpty());
    }

    void advancedSettingsAreWritten_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<int>("revision");
        QTest::addColumn<bool>("powerCycle");
        // Revisions 10 and 11 sit on either side of the change: with 10 the settings dialog is the
        // only box, with 11 the notice follows it.
        QTest::newRow("second generation, revision 10") << Generation::Second << 10 << false;
        QTest::newRow("second generation, revision 11") << Generation::Second << 11 << true;
        QTest::newRow("first generation") << Generation::First << 0 << true;
    }

    void advancedSettingsAreWritten()
    {
        QFETCH(Generation, generation);
        QFETCH(int, revision);
        QFETCH(bool, powerCycle);
        vantorsim::Gen2Options options;
        options.firmware_revision = revision;
        SimulatedController controller(generation, options);
        MainWindow window;
        connectOver(window, Link::Tcp);

        // The whole list is compared, so a missing notice fails and so does an unexpected one.
        QStringList expected{QStringLiteral("Advanced Settings")};
        if (powerCycle)
            expected << QStringLiteral("Power cycle needed");
        QCOMPARE(editDeviceSettings(window, QDialogButtonBox::Ok), expected);
        const DeviceSettings settings = readSettings(window);
        QCOMPARE(settings.slew[0], uint8_t{3}); // the controllers' default, Fast
        QCOMPARE(settings.slew[1], uint8_t{1});
        QCOMPARE(settings.differential[0], uint8_t{1});
        QCOMPARE(settings.differential[1], uint8_t{0});
        QCOMPARE(settings.limit, uint8_t{1});
        QVERIFY2(window.receivedErrors().isEmpty(), qPrintable(errorSummary(window)));
    }

    // Cancel sends nothing, and the next opening shows the controller's
    // values, not the cancelled edits.
    void cancelledSettingsAreForgotten()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        connectOver(window, Link::Tcp);
        // Taken before the dialog opens, so the later comparisons do not depend on the simulator's
        // defaults.
        const DeviceSettings before = readSettings(window);
        QCOMPARE(editDeviceSettings(window, QDialogButtonBox::Cancel),
                 QStringList{QStringLiteral("Advanced Settings")});
        QCOMPARE(readSettings(window).limit, before.limit);
        QCOMPARE(readSettings(window).slew[1], before.slew[1]);
        // No slew value read from the controller can be -1, since it is a uint8_t, so the final
        // comparison also fails if the dialog never opens.
        int shownSlew = -1;
        dismissModalDialogs([&] { action(window, "deviceSettingsAct")->trigger(); },
                            [&](QWidget *modal) { shownSlew = child<QComboBox>(*modal, "op2_slew")->currentIndex(); });
        QCOMPARE(shownSlew, int{before.slew[1]});
    }

    void networkSettingsAreWrittenAndTheWindowReconnects()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        connectOver(window, Link::Tcp);
        QString mac;
        // Starts as true so that the check below fails if the callback never reaches the MAC box.
        bool macEditable = true;
        dismissModalDialogs([&] { action(window, "netSetsAct")->trigger(); },
                            [&](QWidget *modal) {
            auto *dialog = qobject_cast<NetworkSettingsDialog *>(modal);
            // A failed check in here leaves only the lambda. The test function runs on, which is
            // why the values are checked again outside.
            QVERIFY(dialog != nullptr);
            QCOMPARE(child<QLineEdit>(*modal, "ipBox")->text(), QStringLiteral("192.168.1.50"));
            mac = child<QLineEdit>(*modal, "macBox")->text();
            macEditable = child<QLineEdit>(*modal, "macBox")->isEnabled();
            child<QLineEdit>(*modal, "ipBox")->setText(QStringLiteral("192.168.1__.5__"));
            child<QLineEdit>(*modal, "gatewayBox")->setText(QStringLiteral("192.168.1.254"));
            pressButton(modal, QDialogButtonBox::Save);
        });
        QCOMPARE(mac, QStringLiteral("00:1B:2C:3D:4E:5F"));
        QVERIFY(!macEditable);
        // Starts from the simulator's default network and changes two fields, so the comparison
        // also proves that the mask was left alone.
        vantorsim::Gen2Network expected;
        expected.address = 0xC0A80105;
        expected.gateway = 0xC0A801FE;
        QCOMPARE(networkMessage(controller.gen2().network()), networkMessage(expected));
        // The connection is already closed when the dialog is gone; the reconnect comes later,
        // from the event loop.
        QCOMPARE(window.openPort(), -1);

        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(window.openPort(), 25, 10000);
        // The clock starts only after the dialog has closed, so the measured time can fall a
        // little short of the three-second delay; 2500 ms leaves room for that.
        QVERIFY2(clock.elapsed() >= 2500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(window.receivedErrors().isEmpty(), qPrintable(errorSummary(window)));
    }

    // Cancel, and a Save with an address above 255, write nothing and keep
    // the connection.
    void networkSettingsNotSaved_data()
    {
        QTest::addColumn<QString>("address");
        // An empty string marks the row that never presses Save. The "..." row is not empty as a
        // string, so it does go through Save.
        QTest::newRow("cancel") << QString();
        QTest::newRow("address above 255") << QStringLiteral("999.999.999.999");
        QTest::newRow("empty address") << QStringLiteral("...");
    }

    void networkSettingsNotSaved()
    {
        QFETCH(QString, address);
        SimulatedController controller(Generation::Second);
        MainWindow window;
        connectOver(window, Link::Tcp);
        QStringList titles;
        dismissModalDialogs([&] { action(window, "netSetsAct")->trigger(); },
                            [&](QWidget *modal) {
            titles << modal->windowTitle();
            // Returning without a press leaves the dialog to dismissModalDialogs, which is the
            // cancel case. The "Invalid address" box also ends here, after its title was noted.
            if (address.isEmpty() || qobject_cast<NetworkSettingsDialog *>(modal) == nullptr)
                return;
            child<QLineEdit>(*modal, "ipBox")->setText(address);
            pressButton(modal, QDialogButtonBox::Save);
            // A refused Save must leave the dialog open, so that the user can correct the address.
            QVERIFY(modal->isVisible());
        });
        QStringList expected{QStringLiteral("Network Settings")};
        if (!address.isEmpty())
            expected << QStringLiteral("Invalid address");
        QCOMPARE(titles, expected);
        QCOMPARE(networkMessage(controller.gen2().network()), networkMessage(vantorsim::Gen2Network()));
        QCOMPARE(window.openPort(), 25);
    }

    // Connected again by the user before the three seconds are up: the
    // reconnect leaves that connection alone.
    void reconnectKeepsAConnectionTheUserOpened()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        connectOver(window, Link::Tcp);
        // Save is pressed with no edits, and even that drops the connection.
        dismissModalDialogs([&] { action(window, "netSetsAct")->trigger(); },
                            [&](QWidget *modal) { pressButton(modal, QDialogButtonBox::Save); });
        QCOMPARE(window.openPort(), -1);
        child<QAbstractButton>(window, "connectButton")->click();
        QCOMPARE(window.openPort(), 25);
        // Waits past the three seconds, so the delayed reconnect has had its turn before the port
        // is checked again.
        QTest::qWait(3500);
        QCOMPARE(window.openPort(), 25);
        QCOMPARE(child<QAbstractButton>(window, "connectButton")->text(), QStringLiteral("Disconnect"));
    }

    void deviceInformation_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::addColumn<QString>("model");
        // The model ends in a line break because the expected text puts "Firmware version"
        // directly after it.
        QTest::newRow("second generation") << Generation::Second << QStringLiteral("Vantor 58E\n");
        QTest::newRow("first generation") << Generation::First << QStringLiteral("Vantor 58\n");
    }

    void deviceInformation()
    {
        QFETCH(Generation, generation);
        QFETCH(QString, model);
        SimulatedController controller(generation);
        MainWindow window;
        connectOver(window, Link::Usb);
        // The extra zeroed byte keeps each text terminated even when all API_VERSION_TEXT_SIZE
        // characters are used.
        char firmware[API_VERSION_TEXT_SIZE + 1] = {};
        char hardware[API_VERSION_TEXT_SIZE + 1] = {};
        char serial[API_VERSION_TEXT_SIZE + 1] = {};
        QCOMPARE(api_get_vantor_version(static_cast<uint8_t>(window.openPort()), firmware, hardware, serial),
                 uint16_t{0});

        QString title;
        QString text;
        dismissModalDialogs([&] { action(window, "deviceInfoAct")->trigger(); },
                            [&](QWidget *modal) {
            title = modal->windowTitle();
            text = qobject_cast<QMessageBox *>(modal)->text();
        });
        QCOMPARE(title, QStringLiteral("Device info"));
        QCOMPARE(text, QStringLiteral("%1Firmware version: %2\nHardware version: %3\nSerial number: %4")
                           .arg(model, QLatin1String(firmware), QLatin1String(hardware), QLatin1String(serial)));
        // Without this, an empty version on both sides would count as a match.
        QVERIFY(QLatin1String(firmware).size() > 0);
    }

    // The paragraph of a software error, with its time to the second, shown
    // as plain text whatever it holds.
    void softwareErrorParagraph()
    {
        // The dialog is given pointers to this record, which is declared first and so outlives it.
        ErrorRecord record{0, QStringLiteral("Get device settings"), QStringLiteral("SOME_ERR"),
                           QStringLiteral("Limit <b>not</b> set & kept"), QDateTime(QDate(2024, 5, 1), QTime(12, 0))};
        ErrorListDialog dialog;
        dialog.setSoftwareErrors({&record, &record});
        const QString shown = child<QTextBrowser>(dialog, "receivedErrors")->toPlainText();
        const QString paragraph = QStringLiteral(
            "[Get device settings] (2024-05-01T12:00:00) SOME_ERR: Limit <b>not</b> set & kept\n\n");
        // Each paragraph ends in two line breaks, and one more stands between entries but not
        // after the last. Passing the same record twice makes that separator visible.
        QCOMPARE(shown, paragraph + QLatin1Char('\n') + paragraph);
    }

    void errorListShowsTheQueueAndClears()
    {
        SimulatedController controller(Generation::Second);
        MainWindow window;
        child<QComboBox>(window, "portSelect")->setCurrentIndex(3);
        child<QAbstractButton>(window, "connectButton")->click(); // fails: one software error
        QCOMPARE(window.receivedErrors().size(), 1);
        // Over USB port 0, whose generation names the controller's codes.
        connectOver(window, Link::Usb);
        // The code is a signed 16-bit number sent as unsigned: 65185 - 65536 = -351, the number
        // expected in the list.
        controller.gen2().push_error(65185);

        QString software;
        QString device;
        dismissModalDialogs([&] { action(window, "showErrorsAct")->trigger(); },
                            [&](QWidget *modal) {
            software = child<QTextBrowser>(*modal, "receivedErrors")->toPlainText();
            device = child<QTextBrowser>(*modal, "deviceErrors")->toPlainText();
            child<QPushButton>(*modal, "clearButton")->click();
            // Clear must empty both views at once, while the dialog is still open.
            QVERIFY(child<QTextBrowser>(*modal, "receivedErrors")->toPlainText().isEmpty());
            QVERIFY(child<QTextBrowser>(*modal, "deviceErrors")->toPlainText().isEmpty());
            child<QPushButton>(*modal, "closeButton")->click();
        });
        // The time of the error is not known in advance, so only the text before and after it is
        // checked.
        QVERIFY2(software.startsWith(QLatin1String("[API init] (")), qPrintable(software));
        QVERIFY2(software.contains(QLatin1String(") KDX8_DEVICE_NOT_FOUND_ERR: ")), qPrintable(software));
        QCOMPARE(device, QStringLiteral("[-351] [TKLIGHT_NOT_PRESENT_ERR]: No lighthead detected.\n\n"));
        QVERIFY(window.receivedErrors().isEmpty());
        QVERIFY(controller.gen2().error_queue().empty());

        // Both strings still hold the first dialog's text, so the comparisons below also fail if
        // the list does not open again.
        dismissModalDialogs([&] { action(window, "showErrorsAct")->trigger(); },
                            [&](QWidget *modal) {
            software = child<QTextBrowser>(*modal, "receivedErrors")->toPlainText();
            device = child<QTextBrowser>(*modal, "deviceErrors")->toPlainText();
        });
        QCOMPARE(software, QString());
        QCOMPARE(device, QString());
    }

    // A queue read that fails ends the reading; on the first generation every
    // read fails at once, and neither is reported.
    void failedQueueReadsEndTheList_data()
    {
        QTest::addColumn<Generation>("generation");
        QTest::newRow("second generation, reads fail") << Generation::Second;
        QTest::newRow("first generation") << Generation::First;
    }

    void failedQueueReadsEndTheList()
    {
        QFETCH(Generation, generation);
        SimulatedController controller(generation);
        MainWindow window;
        connectOver(window, Link::Tcp);
        // The fault is set only after the connection and its calculations are done, so neither can
        // run into it.
        WAIT_FOR_CALCULATIONS(window);
        if (generation == Generation::Second) {
            controller.gen2().push_error(65185);
            controller.gen2().push_error(65185);
            // The failing read answers with the same code as the queued errors, so an empty list
            // proves that a read's own status is not shown as an entry.
            controller.controller().set_fault(0x9A, {vantorsim::FaultKind::ErrorResponse, 65185});
        }
        // Tells an empty list apart from a dialog that never opened.
        QString device = QStringLiteral("unset");
        const int closed = dismissModalDialogs([&] { action(window, "showErrorsAct")->trigger(); },
                                               [&](QWidget *modal) {
            device = child<QTextBrowser>(*modal, "deviceErrors")->toPlainText();
        });
        // Exactly one box: the failed read must not bring up a message of its own.
        QCOMPARE(closed, 1);
        QCOMPARE(device, QString());
        QVERIFY2(window.receivedErrors().isEmpty(), qPrintable(errorSummary(window)));
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(DeviceDialogsTest)
#include "device_dialogs_test.moc"
