/*
 * Checks the about dialog's texts, tabs, licence page and buttons, and the images built into the
 * resources. Each dialog test builds an AboutDialog of its own and reaches the widgets by object
 * name, so a widget renamed in the dialog breaks the tests that look it up. The version text and
 * image tests take their rows from the function of the same name ending in _data, which Qt Test
 * calls first. The resources are registered once before all tests, since the licence page and the
 * images are read from them.
 */
#include "aboutdialog.h"

#include "kdx8.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResource>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

namespace {

// Searches all descendants for one that has both the name and the type T. A miss aborts the whole
// test program through qFatal instead of failing one test, which is why callers use the result
// without a null check.
template <typename T>
T *child(const QWidget &parent, const char *name)
{
    T *found = parent.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

QString labelText(const QWidget &parent, const char *name)
{
    return child<QLabel>(parent, name)->text();
}

// A round trip through QTextDocument drops tags and decodes entities, so a text can be compared
// without tying the test to its link markup.
QString plainText(const QString &richText)
{
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

// Lamps are told apart by colour; grey has next to no saturation.
bool sameColourFamily(const QColor &seen, const QColor &wanted)
{
    const bool seenGrey = seen.hsvSaturation() < 48;
    const bool wantedGrey = wanted.hsvSaturation() < 48;
    // A grey QColor reports hue -1, so grey has to be settled before hues are subtracted. Grey
    // matches only grey.
    if (seenGrey || wantedGrey)
        return seenGrey == wantedGrey;
    // Hue is a circle of 360 degrees: 355 and 5 differ by 350 directly but by 360 - 350 = 10 the
    // short way round, which is a match. Red (0) and the amber used below (40) lie further apart
    // than the 20 allowed.
    const int distance = std::abs(seen.hsvHue() - wanted.hsvHue());
    return std::min(distance, 360 - distance) <= 20;
}

} // namespace

class AboutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void libraryVersionText_data();
    void libraryVersionText();
    void showsVersions();
    void opensOnAboutTab();
    void qtNoticeNamesRunningQt();
    void showsLicencePage();
    void qtLinkOpensAboutQtAndStaysOpen();
    void okCloses();

    void images_data();
    void images();
};

void AboutTest::initTestCase()
{
    // The resources live in a static library; nothing else would pull them in.
    Q_INIT_RESOURCE(resources);
}

void AboutTest::libraryVersionText_data()
{
    QTest::addColumn<unsigned>("version");
    QTest::addColumn<QString>("text");

    // The high byte is the major number and the low byte the minor: 512 is 0x0200, so 2.0, and 514
    // is 0x0202, so 2.2.
    QTest::newRow("command set 512") << 512u << QStringLiteral("2.0");
    QTest::newRow("api 514") << 514u << QStringLiteral("2.2");
    // 0x0A is written as decimal 10 and 0x03 as a bare 3, so neither "A.3" nor "10.03" passes.
    QTest::newRow("decimal, not padded") << 0x0A03u << QStringLiteral("10.3");
    QTest::newRow("zero") << 0u << QStringLiteral("0.0");
    QTest::newRow("largest") << 0xFFFFu << QStringLiteral("255.255");
}

void AboutTest::libraryVersionText()
{
    QFETCH(unsigned, version);
    QFETCH(QString, text);

    QCOMPARE(AboutDialog::libraryVersionText(version), text);
}

void AboutTest::showsVersions()
{
    const AboutDialog dialog;

    QCOMPARE(dialog.objectName(), QStringLiteral("AboutDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About this software"));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(labelText(dialog, "versionLabel"), QStringLiteral("Vantor 58E Control v1.0.0"));
    // Only the second number is asked of the linked library at run time; the first is fixed text.
    QCOMPARE(labelText(dialog, "usbVersionLabel"), QStringLiteral("USB library version: 2.0 (58E), %1 (58)")
                                                       .arg(AboutDialog::libraryVersionText(kdx8_get_dll_version())));
    QCOMPARE(labelText(dialog, "vantorVersionLabel"), QStringLiteral("Vantor library version: 2.2"));
    QCOMPARE(labelText(dialog, "label"), QStringLiteral("Uses Qt under LGPL, see Libraries tab for details. "));
}

void AboutTest::opensOnAboutTab()
{
    const AboutDialog dialog;
    const auto *tabs = child<QTabWidget>(dialog, "tabWidget");

    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("About"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Libraries Used"));
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tab"));
}

void AboutTest::qtNoticeNamesRunningQt()
{
    const AboutDialog dialog;
    const auto *notice = child<QLabel>(dialog, "qtLabel");

    QVERIFY(notice->wordWrap());
    QVERIFY(notice->text().contains(QLatin1String("<a href=")));
    // qVersion() gives the Qt loaded at run time, which can differ from the one compiled against.
    QCOMPARE(plainText(notice->text()),
             QStringLiteral("This software uses Qt %1 under the terms of the GNU Lesser General "
                            "Public License, version 3.")
                 .arg(QLatin1String(qVersion())));
}

void AboutTest::showsLicencePage()
{
    const AboutDialog dialog;
    const auto *browser = child<QTextBrowser>(dialog, "textBrowser");

    QCOMPARE(browser->source(), QUrl(QStringLiteral("qrc:/licenses/LGPL_v3.html")));
    const QString text = browser->toPlainText();
    const int title = text.indexOf(QLatin1String("GNU LESSER GENERAL PUBLIC LICENSE"));
    const int lastSection = text.indexOf(
        QLatin1String("6. Revised Versions of the GNU Lesser General Public License."));
    const int sourceOffer = text.indexOf(QLatin1String("Source Distribution"));
    // indexOf gives -1 for a missing text, so after this check the comparisons below prove both
    // presence and order.
    QVERIFY(title >= 0);
    QVERIFY(lastSection > title);
    QVERIFY(sourceOffer > lastSection);
    // The search starts at the offer's heading, so the same words earlier in the licence do not
    // count.
    QVERIFY(text.indexOf(QLatin1String("cost of"), sourceOffer) > sourceOffer);
    QCOMPARE(QResource(QStringLiteral(":/licenses/LGPL_v3.html")).compressionAlgorithm(), QResource::NoCompression);
}

void AboutTest::qtLinkOpensAboutQtAndStaysOpen()
{
    AboutDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QTabWidget>(dialog, "tabWidget")->setCurrentIndex(1);

    QString boxTitle;
    QWidget *boxParent = nullptr;
    // The box runs its own modal loop; look at it and close it from inside.
    QTimer::singleShot(0, this, [&] {
        // The timer first fires inside the box's own event loop, when the box is the active modal
        // widget.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box) {
            boxTitle = box->windowTitle();
            boxParent = box->parentWidget();
            box->accept();
        } else if (QWidget *other = QApplication::activeModalWidget()) {
            // Some other dialog would block the emit below for ever; closing it lets the test go
            // on and fail on the empty title.
            other->close();
        }
    });
    // Returns only after the box has closed. The link text is arbitrary because the notice must
    // open the box whatever address it carries.
    emit child<QLabel>(dialog, "qtLabel")->linkActivated(QStringLiteral("anything"));

    QCOMPARE(boxTitle, QStringLiteral("About Qt"));
    QCOMPARE(boxParent, &dialog);
    QVERIFY(dialog.isVisible());
    // Rejected is also the result a QDialog starts with, so only together with the visibility
    // check does this show that the dialog was left alone.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void AboutTest::okCloses()
{
    AboutDialog dialog;
    dialog.show();
    const auto *buttons = child<QDialogButtonBox>(dialog, "buttonBox");
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok);

    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void AboutTest::images_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<QColor>("centre");

    // The invalid colour makes images() skip the centre pixel check for this row.
    QTest::newRow("icon") << QStringLiteral(":/icons/orv_favicon_128.png") << 128 << QColor();
    QTest::newRow("disconnected grey") << QStringLiteral(":/icons/led_disconn.png") << 24 << QColor(Qt::gray);
    QTest::newRow("programmed green") << QStringLiteral(":/icons/led_on.png") << 24 << QColor(Qt::green);
    QTest::newRow("unsaved amber") << QStringLiteral(":/icons/led_unsaved.png") << 24 << QColor(255, 170, 0);
    QTest::newRow("failed red") << QStringLiteral(":/icons/led_red.png") << 24 << QColor(Qt::red);
}

void AboutTest::images()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(QColor, centre);

    const QImage image(path, "PNG");
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(size, size));
    QCOMPARE(QResource(path).compressionAlgorithm(), QResource::NoCompression);
    if (centre.isValid()) {
        // For a 24 pixel lamp this is the pixel at (12, 12), inside the lamp and away from its
        // rim.
        const QColor seen = image.pixelColor(size / 2, size / 2);
        QVERIFY2(sameColourFamily(seen, centre), qPrintable(seen.name()));
    }
}

QTEST_MAIN(AboutTest)
#include "about_test.moc"
