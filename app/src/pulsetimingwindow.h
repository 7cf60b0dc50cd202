#ifndef PULSETIMINGWINDOW_H
#define PULSETIMINGWINDOW_H

#include "pulsetimeline.h"

#include <QDialog>
#include <QString>

#include <array>

class PulseTimingWidget;

namespace Ui {
class PulseTimingWindow;
}

// The timing picture in a window of its own that stays open beside the
// editor, with the picture's export to PNG and SVG files.
class PulseTimingWindow : public QDialog
{
    Q_OBJECT

public:
    explicit PulseTimingWindow(QWidget *parent = nullptr);
    ~PulseTimingWindow() override;

    void showOutputs(const std::array<OutputTiming, 2> &timings);
    PulseTimingWidget *picture() const;
    // Writes the picture as shown, as SVG for a ".svg" path and as PNG
    // otherwise; the file is replaced only once it is complete.  Returns
    // the reason on failure, an empty text on success.
    QString exportPicture(const QString &path) const;

private:
    void chooseExportFile(const QString &suffix, const QString &filter);

    Ui::PulseTimingWindow *ui;
    QString exportFolder;
};

#endif // PULSETIMINGWINDOW_H
