/*
 * Shows the timing picture in a non-modal dialog and exports it to a file. New timings pass
 * straight to the picture widget, which keeps the timeline. Both export buttons lead through the
 * same file dialog to exportPicture, which has the widget paint itself into an SVG or PNG and
 * reports failure as a text. The folder of the last successful export is remembered for the next
 * one.
 */
#include "pulsetimingwindow.h"
#include "ui_pulsetimingwindow.h"

#include "pulsetimingwidget.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSvgGenerator>

PulseTimingWindow::PulseTimingWindow(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::PulseTimingWindow)
    , exportFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
{
    ui->setupUi(this);
    setModal(false);
    connect(ui->exportPngButton, &QPushButton::clicked, this,
            [this] { chooseExportFile(QStringLiteral("png"), tr("PNG image (*.png)")); });
    connect(ui->exportSvgButton, &QPushButton::clicked, this,
            [this] { chooseExportFile(QStringLiteral("svg"), tr("SVG drawing (*.svg)")); });
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::close);
}

PulseTimingWindow::~PulseTimingWindow()
{
    delete ui;
}

void PulseTimingWindow::showOutputs(const std::array<OutputTiming, 2> &timings)
{
    ui->picture->setOutputs(timings);
}

PulseTimingWidget *PulseTimingWindow::picture() const
{
    return ui->picture;
}

QString PulseTimingWindow::exportPicture(const QString &path) const
{
    // What the user sees; before the window was ever shown, its usual size.
    const QSize size = ui->picture->isVisible() ? ui->picture->size() : ui->picture->sizeHint();
    const QRectF area{QPointF(), QSizeF(size)};
    // Writes go to a temporary file until commit(), so a failure on the way leaves an existing
    // file at path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();

    bool drawn = false;
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        // Text sizes are written in points; at the screen's resolution they
        // keep the proportions the layout was measured with.
        svg.setResolution(ui->picture->logicalDpiY());
        svg.setTitle(windowTitle());
        QPainter painter;
        drawn = painter.begin(&svg);
        if (drawn) {
            ui->picture->paintPicture(painter, area);
            // The generator writes its document when painting ends, so this must come before the
            // commit.
            drawn = painter.end();
        }
    } else {
        // The pixels start uninitialised; paintPicture fills the whole area with its background
        // first.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        ui->picture->paintPicture(painter, area);
        painter.end();
        // The format is named because a device gives no suffix to derive it from. A path ending in
        // ".jpg" therefore still gets PNG data.
        drawn = image.save(&file, "PNG");
    }
    if (!drawn) {
        file.cancelWriting();
        // A failure to draw or encode may leave no file error, and an empty text would read as
        // success to the caller.
        return file.error() != QFileDevice::NoError ? file.errorString() : tr("The picture could not be drawn.");
    }
    // Puts the finished file in place. It also fails if an earlier write did, which the SVG
    // painter need not have reported.
    if (!file.commit())
        return file.errorString();
    return QString();
}

// The dialog adds the suffix to a name typed without one, and asks before
// replacing a file of the completed name.
void PulseTimingWindow::chooseExportFile(const QString &suffix, const QString &filter)
{
    QFileDialog dialog(this, tr("Export Pulse Timing"), exportFolder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(QStringLiteral("pulse-timing.%1").arg(suffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Taken after the dialog closed, with the default suffix already added, so the suffix seen by
    // exportPicture picks the format.
    const QString path = dialog.selectedFiles().constFirst();
    const QString error = exportPicture(path);
    if (!error.isEmpty()) {
        QMessageBox::warning(this, tr("Error"), tr("Could not write \"%1\": %2").arg(path, error), QMessageBox::Ok);
        return;
    }
    // Reached only after a successful export, so a folder that could not be written to is not
    // offered next time.
    exportFolder = QFileInfo(path).absolutePath();
}
