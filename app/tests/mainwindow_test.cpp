// The window before any connection: its start state, the mode lists, the
// priority pair, the USB/IP choice, the mode enabling and the About box.
#include "desk_fixture.h"

#include "aboutdialog.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

using namespace desk_test;

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareTestProcess(); }

    void startsDisconnected()
    {
        MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Vantor 58E Control"));
        QCOMPARE(window.openPort(), -1);
        for (const char *name : {"op1_group", "op2_group"})
            QVERIFY(!child<QGroupBox>(window, name)->isEnabled());
        for (const char *name : {"programButton", "ipBox", "op1_offtime", "op2_offtime"})
            QVERIFY2(!child<QWidget>(window, name)->isEnabled(), name);
        QVERIFY(!action(window, "saveDeviceAct")->isEnabled());
        QVERIFY(child<QRadioButton>(window, "useUSBBox")->isChecked());
        QVERIFY(child<QWidget>(window, "portSelect")->isEnabled());
        QVERIFY(ledShows(window, ":/icons/led_disconn.png"));
        QVERIFY(statusText(window).isEmpty());
        QCOMPARE(child<QGroupBox>(window, "op1_group")->title(), QStringLiteral("Output 1"));
    }

    void modeListsComeFromTheEnum()
    {
        MainWindow window;
        const QStringList tips = {QStringLiteral("Configurable width pulses"),
                                  QStringLiteral("Low-level constant on for aligning optics"),
                                  QStringLiteral("Pulsed with 10 Hz internal trigger")};
        const QStringList keys = {QStringLiteral("Pulsed"), QStringLiteral("Setup"), QStringLiteral("Test")};
        for (const char *name : {"op1_mode", "op2_mode"}) {
            auto *list = child<QComboBox>(window, name);
            QCOMPARE(list->count(), 3);
            QCOMPARE(list->currentIndex(), 0);
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(list->itemText(i), keys.at(i));
                QCOMPARE(list->itemData(i).toInt(), i);
                QCOMPARE(list->itemData(i, Qt::ToolTipRole).toString(), tips.at(i));
            }
        }
    }

    // The menu and the flag agree from the start, and after every toggle
    // exactly one entry is checked and the flag follows "Prioritize Current".
    void priorityPairStaysInStep()
    {
        MainWindow window;
        QAction *current = action(window, "proCurrentAct");
        QAction *width = action(window, "proTimingAct");
        QVERIFY(current->isChecked());
        QVERIFY(!width->isChecked());
        QVERIFY(window.prioritizesCurrent());

        width->trigger();
        QVERIFY(width->isChecked());
        QVERIFY(!current->isChecked());
        QVERIFY(!window.prioritizesCurrent());
        QCOMPARE(window.currentLimit(1), 50.0f);

        current->trigger();
        QVERIFY(current->isChecked());
        QVERIFY(!width->isChecked());
        QVERIFY(window.prioritizesCurrent());
        QCOMPARE(window.widthLimit(2), 100000u);
    }

    void addressChoiceSwapsTheInputs()
    {
        MainWindow window;
        child<QAbstractButton>(window, "useIPBox")->click();
        QVERIFY(child<QWidget>(window, "ipBox")->isEnabled());
        QVERIFY(!child<QWidget>(window, "portSelect")->isEnabled());
        child<QAbstractButton>(window, "useUSBBox")->click();
        QVERIFY(!child<QWidget>(window, "ipBox")->isEnabled());
        QVERIFY(child<QWidget>(window, "portSelect")->isEnabled());
    }

    void modeEnablesControls_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("values");
        QTest::addColumn<bool>("trigger");
        QTest::newRow("Pulsed") << 0 << true << true;
        QTest::newRow("Setup") << 1 << false << false;
        QTest::newRow("Test") << 2 << true << false;
    }

    // Mode changes work while disconnected too: they mark the settings as
    // unsaved and re-apply both outputs' enabling.
    void modeEnablesControls()
    {
        QFETCH(int, mode);
        QFETCH(bool, values);
        QFETCH(bool, trigger);
        MainWindow window;
        child<QComboBox>(window, "op1_mode")->setCurrentIndex(1);
        child<QComboBox>(window, "op1_mode")->setCurrentIndex(mode);
        QVERIFY(ledShows(window, ":/icons/led_unsaved.png"));
        for (const char *name :
             {"op1_curr_slider", "op1_pw_slider", "op1_pd_slider", "op1_curr_box", "op1_pw_box", "op1_pd_box",
              "op1_curr_scale", "op1_pw_scale", "op1_pd_scale", "op1_offtime", "op1_repeat"})
            QVERIFY2(ownEnabled(window, name) == values, name);
        for (const char *name : {"op1_rising", "op1_falling", "op1_source", "op1_test"})
            QVERIFY2(ownEnabled(window, name) == trigger, name);
        QVERIFY(ownEnabled(window, "op1_mode"));
        // The other output keeps Pulsed, and gets its off time enabled.
        QVERIFY(ownEnabled(window, "op2_offtime"));
        QVERIFY(ownEnabled(window, "op2_test"));
    }

    // Two outputs on one trigger input share its edge: the output moved onto
    // the input takes the other's edge, and later toggles flip both.
    void sharedInputCouplesTheEdges()
    {
        MainWindow window;
        child<QRadioButton>(window, "op2_falling")->setChecked(true);
        child<QComboBox>(window, "op2_source")->setCurrentIndex(1);
        QVERIFY(child<QRadioButton>(window, "op1_rising")->isChecked());

        child<QComboBox>(window, "op1_source")->setCurrentIndex(1);
        QVERIFY(child<QRadioButton>(window, "op1_falling")->isChecked());

        child<QRadioButton>(window, "op1_rising")->setChecked(true);
        QVERIFY(child<QRadioButton>(window, "op2_rising")->isChecked());
        child<QRadioButton>(window, "op2_falling")->setChecked(true);
        QVERIFY(child<QRadioButton>(window, "op1_falling")->isChecked());

        // Different inputs: no coupling.
        child<QComboBox>(window, "op2_source")->setCurrentIndex(2);
        child<QRadioButton>(window, "op2_rising")->setChecked(true);
        QVERIFY(child<QRadioButton>(window, "op1_falling")->isChecked());
    }

    // Disconnected, the boxes take values without the limit rule, and a
    // lowered scale still pulls slider and box down with it.
    void scaleLimitsTheSliderWhileDisconnected()
    {
        MainWindow window;
        auto *box = child<QSpinBox>(window, "op1_pw_box");
        auto *scale = child<QSpinBox>(window, "op1_pw_scale");
        auto *slider = child<QSlider>(window, "op1_pw_slider");
        scale->setValue(1000);
        slider->setValue(800);
        QCOMPARE(box->value(), 800);
        scale->stepBy(-1);
        QCOMPARE(scale->value(), 500);
        QCOMPARE(slider->maximum(), 500);
        QCOMPARE(slider->value(), 500);
        QCOMPARE(box->value(), 500);
    }

    void fitsASmallScreen_data()
    {
        QTest::addColumn<int>("points");
        // 9 pt is what a program gets from a desktop without font settings;
        // many desktops choose 10 or 11 pt.
        QTest::newRow("9 pt") << 9;
        QTest::newRow("10 pt") << 10;
        QTest::newRow("11 pt") << 11;
    }

    // A panel PC's 1024 x 768 screen, less the strip its task bar takes,
    // holds the whole window with every control at its own minimum.
    void fitsASmallScreen()
    {
        QFETCH(int, points);
        const QFont platformFont = QApplication::font();
        QFont font = platformFont;
        font.setPointSize(points);
        QApplication::setFont(font);
        const auto restoreFont = qScopeGuard([&] { QApplication::setFont(platformFont); });

        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize smallest = window.minimumSizeHint();
        qInfo("minimum size %dx%d, default %dx%d", smallest.width(), smallest.height(), window.width(),
              window.height());
        QVERIFY2(smallest.width() <= 1000 && smallest.height() <= 700,
                 qPrintable(QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height())));

        window.resize(smallest);
        QTRY_COMPARE(window.size(), smallest);
        for (QWidget *control : window.findChildren<QWidget *>()) {
            const QString name = control->objectName();
            if (!control->isVisible() || name.isEmpty() || name.startsWith(QLatin1String("qt_")))
                continue;
            const QSize need = control->minimumSizeHint();
            QVERIFY2(control->width() >= need.width() && control->height() >= need.height(), qPrintable(name));
        }
    }

    void aboutShowsTheRunningQt()
    {
        MainWindow window;
        QString qtNotice;
        const int closed = dismissModalDialogs([&] { action(window, "aboutAct")->trigger(); },
                                               [&](QWidget *dialog) {
            QVERIFY(qobject_cast<AboutDialog *>(dialog) != nullptr);
            qtNotice = child<QLabel>(*dialog, "qtLabel")->text();
        });
        QCOMPARE(closed, 1);
        QVERIFY2(qtNotice.contains(QLatin1String(qVersion())), qPrintable(qtNotice));
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
