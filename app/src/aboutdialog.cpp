/*
 * Fills the About box once, while it is constructed, with library versions, a notice about Qt and
 * the licence text. setupUi has to come first, because the later steps write to the widgets it
 * creates. The libraries report their versions as packed numbers, which libraryVersionText turns
 * into text for the labels.
 */
#include "aboutdialog.h"
#include "ui_aboutdialog.h"

#include "kdx8.h"
#include "tkcmdset.h"
#include "vantorlib.h"

#include <QLabel>
#include <QMessageBox>
#include <QUrl>
#include <QtGlobal>

const char *const AboutDialog::kProgramVersion = "1.0.0";
// The qrc scheme reads from the resources built into the program, so the page needs no file or
// network.
const char *const AboutDialog::kLicenceUrl = "qrc:/licenses/LGPL_v3.html";

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowCloseButtonHint)
    , ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    showVersions();
    showQtNotice();
    ui->textBrowser->setSource(QUrl(QString::fromLatin1(kLicenceUrl)));
}

AboutDialog::~AboutDialog()
{
    // Frees only the holder of the widget pointers; the widgets are children of the dialog and go
    // with it.
    delete ui;
}

QString AboutDialog::libraryVersionText(unsigned version)
{
    // The major number is in bits 8 to 15 and the minor in bits 0 to 7, both shown in decimal
    // without padding: 0x010A gives 1.10.
    return QStringLiteral("%1.%2").arg((version >> 8) & 0xFFu).arg(version & 0xFFu);
}

void AboutDialog::showVersions()
{
    const unsigned commandSetVersion = tkcmdset_get_dll_version();
    const unsigned firstGenVersion = kdx8_get_dll_version();
    const unsigned apiVersion = api_get_dll_version();

    ui->versionLabel->setText(tr("Vantor 58E Control v%1").arg(QLatin1String(kProgramVersion)));
    ui->usbVersionLabel->setText(tr("USB library version: %1 (58E), %2 (58)")
                                     .arg(libraryVersionText(commandSetVersion), libraryVersionText(firstGenVersion)));
    ui->vantorVersionLabel->setText(tr("Vantor library version: %1").arg(libraryVersionText(apiVersion)));
}

void AboutDialog::showQtNotice()
{
    // The version is the one loaded at run time: the program may run with a
    // newer Qt than it was built with, and the notice must name the one in use.
    ui->qtLabel->setText(tr("This software uses <a href=\"#aboutqt\">Qt</a> %1 under the terms "
                            "of the GNU Lesser General Public License, version 3.")
                             .arg(QLatin1String(qVersion())));
    // QLabel emits linkActivated only while it does not open external links itself. The link's
    // target is ignored, so any link in this label opens the Qt box.
    connect(ui->qtLabel, &QLabel::linkActivated, this, [this] { QMessageBox::aboutQt(this, QString()); });
}
