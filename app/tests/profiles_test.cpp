// Settings profiles through the window's menu and file dialogs: saved and
// loaded back, JSON that reads as zeros or not at all, the older software's
// ".str" in any letter case, and a write that fails keeping the old file.
#include "desk_fixture.h"

#include "file_size_limit.h"
#include "vantorclient/profile_file.h"

#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <cstring>

using namespace desk_test;

namespace {

// Runs the menu entry, picks path in its file dialog and answers Yes to the
// question whether to replace it; the titles of everything that opened, and
// the text of the last other message box.
QStringList runWithFile(MainWindow &window, const char *actionName, const QString &path, QString *message = nullptr)
{
    // Filled in the order the dialogs open, since each title is taken before its dialog is
    // answered and the answer may open the next one.
    QStringList titles;
    dismissModalDialogs([&] { action(window, actionName)->trigger(); },
                        [&](QWidget *modal) {
        titles << modal->windowTitle();
        if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            // Typed, as a user does: selectFile waits for the folder's
            // listing, which the dialog reads in the background.
            child<QLineEdit>(*files, "fileNameEdit")->setText(path);
            // QFileDialog makes accept protected, so it is called through QDialog, where it is
            // public. The call is virtual and still runs the file dialog's own handling of the
            // typed name.
            static_cast<QDialog *>(files)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // button returns null when the box offers no Yes, which is how a question is told from
            // a plain message here. A later message overwrites an earlier one.
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else if (message != nullptr)
                *message = box->text();
        }
    });
    return titles;
}

// What the op1 controls hold, in the order in which shownOutput1 and the braced constants fill it.
// Moving a field changes what those numbers mean without an error from the compiler where the
// types still convert.
struct Output1
{
    double current;
    int width;
    int delay;
    int repeat;
    // The index in the combo box, not the text shown there.
    int source;
    // False stands for the falling edge.
    bool rising;
};

// Reads the controls and not the profile, so a comparison covers the whole way from the file to
// the screen. The edge comes from op1_rising alone.
Output1 shownOutput1(MainWindow &window)
{
    return {
        child<QDoubleSpinBox>(window, "op1_curr_box")->value(), child<QSpinBox>(window, "op1_pw_box")->value(),
        child<QSpinBox>(window, "op1_pd_box")->value(),         child<QSpinBox>(window, "op1_repeat")->value(),
        child<QComboBox>(window, "op1_source")->currentIndex(), child<QRadioButton>(window, "op1_rising")->isChecked()};
}

// The counterpart of shownOutput1. Spin boxes clamp what they are given, so values must lie within
// the boxes' ranges to be read back unchanged.
void showOutput1(MainWindow &window, const Output1 &values)
{
    child<QDoubleSpinBox>(window, "op1_curr_box")->setValue(values.current);
    child<QSpinBox>(window, "op1_pw_box")->setValue(values.width);
    child<QSpinBox>(window, "op1_pd_box")->setValue(values.delay);
    child<QSpinBox>(window, "op1_repeat")->setValue(values.repeat);
    child<QComboBox>(window, "op1_source")->setCurrentIndex(values.source);
    // The wanted button is switched on, because the checked button of an exclusive group ignores
    // setChecked(false).
    child<QRadioButton>(window, values.rising ? "op1_rising" : "op1_falling")->setChecked(true);
}

// Turns the values into text so that a failed QCOMPARE prints both sides in full. arg writes a
// double with six significant digits, so a current of 0.10000000149011612 also reads "0.1";
// kEdited becomes "0.1 A 300 us delay 40 repeat 5 source 2 falling".
QString describe(const Output1 &o)
{
    return QStringLiteral("%1 A %2 us delay %3 repeat %4 source %5 %6")
        .arg(o.current)
        .arg(o.width)
        .arg(o.delay)
        .arg(o.repeat)
        .arg(o.source)
        .arg(o.rising ? "rising" : "falling");
}

// Each number differs from its counterpart in kZero, so a number that loading leaves alone shows
// up.
const Output1 kEdited{0.1, 300, 40, 5, 2, false};
// Both the blank state before a load and what an empty JSON list is expected to load as.
const Output1 kZero{0.0, 0, 0, 0, 0, false};

} // namespace

class ProfilesTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, so the process is prepared before any
    // MainWindow exists.
    void initTestCase() { prepareTestProcess(); }

    void savedProfileLoadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.json"));
        MainWindow window;
        showOutput1(window, kEdited);
        // The file does not exist yet, so no question about replacing it follows the file dialog.
        QCOMPARE(runWithFile(window, "saveAct", path), QStringList{QStringLiteral("Open settings file")});
        QCOMPARE(statusText(window), QStringLiteral("Settings file saved succesfully"));
        // The text is that of the float nearest to 0.1 written out as a double. On failure the
        // message shows the folder's entries and the file's content.
        QVERIFY2(readFile(path).contains("\"current\": 0.10000000149011612"),
                 qPrintable(QDir(dir.path()).entryList().join(",") + QString::fromUtf8(readFile(path))));

        // Blanks the controls in the same window, so that the edited numbers can only come back
        // from the file.
        showOutput1(window, kZero);
        QCOMPARE(runWithFile(window, "openAct", path), QStringList{QStringLiteral("Open settings file")});
        QCOMPARE(describe(shownOutput1(window)), describe(kEdited));
    }

    // The expected result follows from two columns: zeroed means all zeros, a second title means
    // an error that changes nothing, and neither means a partly filled profile.
    void profilesThatAreNotWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("zeroed");
        const QString files = QStringLiteral("Open settings file");
        QTest::newRow("empty list") << QByteArray("[]") << QStringList{files} << true;
        // Neither a repeat count nor an edge is given; they are expected as 0 and falling while
        // the four given values are kept.
        QTest::newRow("missing repeat") << QByteArray(
            R"([{"current": 0.1, "pulseWidth": 300, "pulseDelay": 40, "input": 2}])")
                                        << QStringList{files} << false;
        QTest::newRow("not JSON") << QByteArray("[{") << QStringList{files, QStringLiteral("Error")} << false;
    }

    void profilesThatAreNotWhole()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, titles);
        QFETCH(bool, zeroed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("odd.json"));
        writeFile(path, text);
        MainWindow window;
        // Differs in every field from kZero and from the partly filled profile, so a control left
        // untouched cannot pass for a loaded one.
        const Output1 before{2.5, 700, 10, 9, 1, true};
        showOutput1(window, before);
        QCOMPARE(runWithFile(window, "openAct", path), titles);
        if (zeroed)
            QCOMPARE(describe(shownOutput1(window)), describe(kZero));
        else if (titles.size() > 1)
            QCOMPARE(describe(shownOutput1(window)), describe(before));
        else
            QCOMPARE(describe(shownOutput1(window)), describe({0.1, 300, 40, 0, 2, false}));
    }

    void legacyProfileInAnyLetterCase()
    {
        // Zeroed throughout, so whatever is not set below, the repeat count among it, reads as 0.
        char bytes[profile::kLegacyProfileSize] = {};
        // Output 1's record starts at byte 485; the offsets below count from there, so the current
        // takes bytes 495 to 498 of the file.
        char *record = bytes + 485;
        record[0] = 2;  // input
        record[1] = 1;  // rising
        record[8] = 40; // delay
        const float current = 1.5f;
        // Copied bytewise because this place in the buffer need not be aligned for a float.
        std::memcpy(record + 10, &current, sizeof current);
        // Low byte first: 0x2C is 44, and 0x01 in the next byte adds 256, which makes 300.
        record[14] = 0x2C; // width 300
        record[15] = 0x01;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("OLD.STR"));
        writeFile(path, QByteArray(bytes, sizeof bytes));

        MainWindow window;
        QCOMPARE(runWithFile(window, "openAct", path), QStringList{QStringLiteral("Open settings file")});
        QCOMPARE(describe(shownOutput1(window)), describe({1.5, 300, 40, 0, 2, true}));
    }

    // A write that fails (here: no file may grow) leaves the old profile whole
    // and says so, with no word of success.
    void failedSaveKeepsTheOldProfile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.json"));
        const QByteArray old = "[\"the old profile, longer than the limit\"]";
        // Must come before the limit is set, or this write would fail as well.
        writeFile(path, old);
        MainWindow window;
        QStringList titles;
        QString message;
        {
            // Holds only for this block, so the checks afterwards run without it.
            TinyFileSizeLimit limit;
            titles = runWithFile(window, "saveAct", path, &message);
        }
        // Only the first and last titles are checked; the file exists, so the question about
        // replacing it comes between them and runWithFile answers Yes.
        QCOMPARE(titles.first(), QStringLiteral("Open settings file"));
        QCOMPARE(titles.last(), QStringLiteral("Error"));
        QCOMPARE(message, QStringLiteral("Unable to open file for writing"));
        QVERIFY(statusText(window).isEmpty());
        QCOMPARE(readFile(path), old);
        // No partly written file may be left beside the old one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("bench.json")});
    }

    // "line3" is saved as "line3.json"; an existing "line3.json" is replaced
    // only after Yes, and No goes back to the file dialog.
    void aNameWithoutExtensionGetsJson_data()
    {
        QTest::addColumn<bool>("exists");
        // Carried as an int and cast back to a StandardButton when the box is answered.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("saved");
        const QString files = QStringLiteral("Open settings file");
        // No question opens for a new name, so NoButton is never looked up.
        QTest::newRow("new") << false << int{QMessageBox::NoButton} << QStringList{files} << true;
        // The second title is the question's, which bears the same title as the file dialog.
        QTest::newRow("replace") << true << int{QMessageBox::Yes} << QStringList{files, files} << true;
        // File dialog, question, then the file dialog again after No.
        QTest::newRow("keep") << true << int{QMessageBox::No} << QStringList{files, files, files} << false;
    }

    void aNameWithoutExtensionGetsJson()
    {
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(QStringList, titles);
        QFETCH(bool, saved);

        QTemporaryDir dir;
        const QByteArray old = "[\"the profile there before\"]";
        if (exists)
            writeFile(dir.filePath(QStringLiteral("line3.json")), old);
        MainWindow window;
        showOutput1(window, kEdited);
        QStringList seen;
        // After No the file dialog returns; answering it the same way each time would go round for
        // ever.
        int fileDialogs = 0;
        dismissModalDialogs([&] { action(window, "saveAct")->trigger(); },
                            [&](QWidget *modal) {
            seen << modal->windowTitle();
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                // The second time round: the user gives up.
                if (fileDialogs++ > 0)
                    return;
                // Typed without the extension, while the question below names line3.json: the
                // extension is added before the check for an existing file.
                child<QLineEdit>(*files, "fileNameEdit")->setText(dir.filePath(QStringLiteral("line3")));
                static_cast<QDialog *>(files)->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                QCOMPARE(box->text(), QStringLiteral("line3.json already exists.\nDo you want to replace it?"));
                box->button(static_cast<QMessageBox::StandardButton>(answer))->click();
            }
        });
        QCOMPARE(seen, titles);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("line3.json")});
        const QByteArray written = readFile(dir.filePath(QStringLiteral("line3.json")));
        // In the "new" row nothing was there before, so any content differs from old; the next
        // check makes sure that it is the edited profile.
        QCOMPARE(written != old, saved);
        QCOMPARE(written.contains("\"current\": 0.10000000149011612"), saved);
    }

    void cancelledDialogsChangeNothing()
    {
        MainWindow window;
        showOutput1(window, kEdited);
        // With no callback to answer it, each dialog is simply dismissed. The count of 1 shows
        // that neither entry opens anything further after a cancel.
        for (const char *name : {"saveAct", "openAct"})
            QCOMPARE(dismissModalDialogs([&] { action(window, name)->trigger(); }), 1);
        QCOMPARE(describe(shownOutput1(window)), describe(kEdited));
        QVERIFY(statusText(window).isEmpty());
    }
};

QTEST_MAIN(ProfilesTest)
#include "profiles_test.moc"
