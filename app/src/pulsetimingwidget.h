#ifndef PULSETIMINGWIDGET_H
#define PULSETIMINGWIDGET_H

#include "pulsetimeline.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QWidget>

#include <array>

class QPainter;

// Where things go in a picture of a given size: per output a trigger lane
// and a light lane (bottom 0 A, top the highest current drawn), and the
// time axis under both.  Pure arithmetic, so that what the picture must show
// can be checked without hunting for it.
struct PulseTimingGeometry
{
    QRectF plot; // x: the axis from its start to its end; y: all lanes
    std::array<QRectF, 2> captionRow;
    std::array<QRectF, 2> triggerLane;
    std::array<QRectF, 2> lightLane;
    double axisY = 0.0;
    double start = 0.0;
    double end = 1.0;
    double highestCurrent = 1.0;

    static PulseTimingGeometry of(const QSizeF &size, const PulseTimeline &timeline, const QFont &font);

    double xOf(double micros) const;
    // The filled area of one stretch of light at that current.
    QRectF lightRect(int output, const TimeSpan &span, double amperes) const;
};

// Both outputs' pulses after a trigger on one time axis, drawn from what
// the editor would program; the same drawing goes to the screen and to
// the exported files.
class PulseTimingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PulseTimingWidget(QWidget *parent = nullptr);

    static const std::array<QColor, 2> kOutputColours;

    void setOutputs(const std::array<OutputTiming, 2> &timings);
    const PulseTimeline &timeline() const { return shown; }
    PulseTimingGeometry geometryFor(const QSizeF &size) const;
    // Draws the picture into area of any paint device.
    void paintPicture(QPainter &painter, const QRectF &area) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawGrid(QPainter &painter, const PulseTimingGeometry &geometry) const;
    void drawOutput(QPainter &painter, const PulseTimingGeometry &geometry, int output) const;
    void drawLabels(QPainter &painter, const PulseTimingGeometry &geometry, int output) const;
    void drawTrigger(QPainter &painter, const PulseTimingGeometry &geometry, int output) const;
    void drawNextTrigger(QPainter &painter, const PulseTimingGeometry &geometry, int output) const;
    void drawAxis(QPainter &painter, const PulseTimingGeometry &geometry) const;

    PulseTimeline shown;
};

#endif // PULSETIMINGWIDGET_H
