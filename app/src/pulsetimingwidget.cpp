// The timing picture: trigger, pulses and the earliest next trigger of both
// outputs over one time axis.
#include "pulsetimingwidget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Fixed colours rather than the widget's palette, so the screen and the exported files get the
// same picture whatever the desktop theme.
const QColor kBackground(255, 255, 255);
const QColor kInk(32, 32, 32);
const QColor kGrid(228, 228, 228);
const QColor kTriggerInk(70, 70, 70);
const QColor kLimitInk(200, 30, 45);

// Lengths here are in the painter's logical units, the same ones PulseTimingGeometry computes in.
constexpr double kMargin = 8.0;
// A 1 µs pulse on a 10 ms axis 600 units wide would cover 0.06 units and vanish; lightRect widens
// it to this.
constexpr double kThinnestPulse = 1.0;
// A pulse at 0 A still shows where it starts and ends.
constexpr double kFlattestPulse = 2.0;

// The widest texts the label column holds.
double labelColumnWidth(const QFont &font)
{
    // "Output 2" is measured in bold because drawLabels draws it so; the other texts are measured
    // plain.
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF plain(font);
    double widest = QFontMetricsF(bold).horizontalAdvance(PulseTimingWidget::tr("Output 2"));
    // Samples of the longest mode and trigger texts, measured after translation. A new label that
    // may be wider belongs in this list, as the plot's left edge is placed from the result.
    for (const QString &text : {PulseTimingWidget::tr("Input 2, falling"), PulseTimingWidget::tr("Internal 10 Hz"),
                                PulseTimingWidget::tr("Max rate unknown"), PulseTimingWidget::tr("Train of 1000")})
        widest = std::max(widest, plain.horizontalAdvance(text));
    return widest;
}

// First line of the label beside the light lane. Setup and Continuous are settled by the kind
// alone; pulses go on to the checks after the switch.
QString modeText(const OutputTrace &trace)
{
    switch (trace.kind) {
    case OutputTrace::Kind::Setup:
        return PulseTimingWidget::tr("Setup");
    case OutputTrace::Kind::Continuous:
        return PulseTimingWidget::tr("Continuous");
    case OutputTrace::Kind::Pulses:
        break;
    }
    // Tested before the train length, so an internally triggered output with 5 pulses reads
    // "Test", not "Train of 5"; its caption still names the 5 pulses.
    if (trace.trigger == OutputTrace::Trigger::Internal)
        return PulseTimingWidget::tr("Test");
    return trace.pulsesPerTrigger > 1 ? PulseTimingWidget::tr("Train of %1").arg(trace.pulsesPerTrigger)
                                      : PulseTimingWidget::tr("Pulsed");
}

QString triggerText(const OutputTrace &trace)
{
    switch (trace.trigger) {
    case OutputTrace::Trigger::Input:
        // A continuous output follows the input's level as a gate, so no edge is named for it. The
        // same input reads "Input 1, rising" on a pulsed output and "Gate: input 1" here.
        if (trace.kind == OutputTrace::Kind::Continuous)
            return PulseTimingWidget::tr("Gate: input %1").arg(trace.input);
        return trace.rising ? PulseTimingWidget::tr("Input %1, rising").arg(trace.input)
                            : PulseTimingWidget::tr("Input %1, falling").arg(trace.input);
    case OutputTrace::Trigger::Internal:
        return PulseTimingWidget::tr("Internal 10 Hz");
    case OutputTrace::Trigger::Manual:
        return trace.kind == OutputTrace::Kind::Continuous ? PulseTimingWidget::tr("No gate input")
                                                           : PulseTimingWidget::tr("Test button");
    case OutputTrace::Trigger::None:
        break;
    }
    return PulseTimingWidget::tr("Not triggered");
}

QString amperes(double value)
{
    // Three fixed decimals, so 1.5 becomes "1.500 A".
    return PulseTimingWidget::tr("%1 A").arg(value, 0, 'f', 3);
}

QString captionText(const OutputTrace &trace)
{
    switch (trace.kind) {
    case OutputTrace::Kind::Setup:
        return PulseTimingWidget::tr("Constant %1 for aligning optics").arg(amperes(trace.current));
    case OutputTrace::Kind::Continuous:
        return PulseTimingWidget::tr("On at %1 while the gate is active").arg(amperes(trace.current));
    case OutputTrace::Kind::Pulses:
        break;
    }
    // A delay of 250, a width of 12500 and a current of 1.5 give "Delay 250 µs · width 12.5 ms ·
    // 1.500 A". A train of 3 with 250 off adds " · 3 pulses, off 250 µs"; a single pulse has no
    // off time to show.
    QString text = PulseTimingWidget::tr("Delay %1 · width %2 · %3")
                       .arg(formatDuration(trace.delay), formatDuration(trace.width), amperes(trace.current));
    if (trace.pulsesPerTrigger > 1)
        text += PulseTimingWidget::tr(" · %1 pulses, off %2")
                    .arg(trace.pulsesPerTrigger)
                    .arg(formatDuration(trace.offTime));
    return text;
}

// A small filled triangle pointing up (rising) or down at x on the line y.
void drawEdgeArrow(QPainter &painter, double x, double y, bool up)
{
    // Half the arrow's height and width. Painter y grows downwards, so the upward tip lies at y -
    // 4 and its base at y + 4.
    const double size = 4.0;
    const double tip = up ? -size : size;
    QPainterPath arrow;
    arrow.moveTo(x, y + tip);
    arrow.lineTo(x - size, y - tip);
    arrow.lineTo(x + size, y - tip);
    arrow.closeSubpath();
    // Filled with the current pen's colour, so the caller sets its pen before calling.
    painter.fillPath(arrow, painter.pen().color());
}

} // namespace

// Indexed by output from 0: blue for output 1, orange for output 2.
const std::array<QColor, 2> PulseTimingWidget::kOutputColours = {QColor(31, 100, 200), QColor(214, 110, 20)};

// Lays the picture out from the outside in: the label column and right margin fix the plot's
// width, the axis texts fix its height, and the two outputs share that height equally. The font
// must be the one painted with, since rows and columns are sized from its metrics.
PulseTimingGeometry PulseTimingGeometry::of(const QSizeF &size, const PulseTimeline &timeline, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const double line = metrics.height();
    PulseTimingGeometry g;
    g.start = timeline.start;
    // An empty or reversed time range becomes 1 µs long, which keeps the division in xOf away from
    // zero.
    g.end = timeline.end > timeline.start ? timeline.end : timeline.start + 1.0;
    // With both outputs at 0 A the scale would be zero and lightRect would divide by it; 1 A
    // stands in.
    g.highestCurrent = timeline.highestCurrent > 0.0 ? timeline.highestCurrent : 1.0;

    // One margin before the labels and two after. drawLabels uses the column plus one margin,
    // leaving the last margin clear before the plot.
    const double left = kMargin + labelColumnWidth(font) + 2 * kMargin;
    // The last tick's label is centred on the axis' end and must still fit.
    const double right = size.width() - std::max(2 * kMargin, metrics.horizontalAdvance(QStringLiteral("0000")));
    // Room under the axis for two text rows, the tick labels and the title, plus three margins. At
    // a height of 380 and a text height of 16 the axis lies at 380 - 56 = 324.
    g.axisY = size.height() - (2 * line + 3 * kMargin);
    // The plot starts one margin from the top and ends one margin above the axis: from 8 to 316 in
    // that example. A size too small for the texts still gives a plot of at least 1 by 1.
    g.plot = QRectF(left, kMargin, std::max(1.0, right - left), std::max(1.0, g.axisY - 2 * kMargin));

    const double gap = line;
    // With the plot 308 high and a gap of 16, each output gets 146: a caption of 20, a trigger
    // lane of 22, 6 of space and the remaining 98 for light. The second block starts at 8 + 146 +
    // 16 = 170 and ends on the plot's bottom, 316.
    const double block = (g.plot.height() - gap) / 2;
    const double caption = line + 4;
    const double trigger = std::max(20.0, line + 6);
    for (int i = 0; i < 2; ++i) {
        const double top = g.plot.top() + i * (block + gap);
        g.captionRow[i] = QRectF(left, top, g.plot.width(), caption);
        g.triggerLane[i] = QRectF(left, top + caption, g.plot.width(), trigger);
        const double lightTop = g.triggerLane[i].bottom() + 6;
        // Never lower than the flattest pulse, because lightRect clamps between that height and
        // the lane's, and std::clamp needs its bounds in order.
        g.lightLane[i] = QRectF(left, lightTop, g.plot.width(), std::max(kFlattestPulse, top + block - lightTop));
    }
    return g;
}

double PulseTimingGeometry::xOf(double micros) const
{
    // Linear and not clamped: with an axis from -100 to 900 µs and a plot 500 wide starting at
    // 150, time 0 falls at 200. Times off the axis land outside the plot, so callers clip or
    // clamp.
    return plot.left() + (micros - start) / (end - start) * plot.width();
}

QRectF PulseTimingGeometry::lightRect(int output, const TimeSpan &span, double current) const
{
    const QRectF &lane = lightLane[output];
    // The left edge is clamped first, so the minimum width counts from the visible start. The
    // right edge is clamped last, so a widened pulse cannot leave the plot; one starting at the
    // axis' very end gets no width.
    const double left = std::clamp(xOf(span.begin), plot.left(), plot.right());
    const double right = std::clamp(std::max(xOf(span.end), left + kThinnestPulse), plot.left(), plot.right());
    // Scaled to the highest current of both outputs, so their heights can be compared: in a lane
    // 98 high with a highest current of 4 A, 1 A is 24.5 high.
    const double height = std::clamp(lane.height() * current / highestCurrent, kFlattestPulse, lane.height());
    return QRectF(left, lane.bottom() - height, right - left, height);
}

// Starts from default timings, so that painting and geometryFor have a timeline before the first
// setOutputs.
PulseTimingWidget::PulseTimingWidget(QWidget *parent)
    : QWidget(parent)
    , shown(PulseTimeline::of({}))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PulseTimingWidget::setOutputs(const std::array<OutputTiming, 2> &timings)
{
    // The timeline is computed once here and painting just reads it. update() queues the repaint,
    // so several calls in a row can end in a single paint.
    shown = PulseTimeline::of(timings);
    update();
}

PulseTimingGeometry PulseTimingWidget::geometryFor(const QSizeF &size) const
{
    return PulseTimingGeometry::of(size, shown, font());
}

QSize PulseTimingWidget::sizeHint() const
{
    return QSize(760, 380);
}

QSize PulseTimingWidget::minimumSizeHint() const
{
    return QSize(520, 300);
}

void PulseTimingWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPicture(painter, rect());
}

// Draws in coordinates local to area: the translation puts its corner at (0, 0), where the
// geometry starts. The outer save and restore hand the caller's painter back unchanged.
void PulseTimingWidget::paintPicture(QPainter &painter, const QRectF &area) const
{
    painter.save();
    painter.translate(area.topLeft());
    // A painter on an image or SVG starts with that device's font. Setting the widget's own keeps
    // texts in step with geometryFor, and the drawing methods measure with painter.font().
    painter.setFont(font());
    const PulseTimingGeometry geometry = geometryFor(area.size());
    // Covers the whole area before anything else; the PNG export relies on this to give its
    // image's pixels their first value.
    painter.fillRect(QRectF(QPointF(), area.size()), kBackground);
    drawGrid(painter, geometry);
    for (int output = 0; output < 2; ++output) {
        drawLabels(painter, geometry, output);
        drawOutput(painter, geometry, output);
        drawTrigger(painter, geometry, output);
        drawNextTrigger(painter, geometry, output);
    }
    drawAxis(painter, geometry);
    painter.restore();
}

// Drawn under the lanes. The changed pen and render hint are left set, as the methods called after
// it choose their own.
void PulseTimingWidget::drawGrid(QPainter &painter, const PulseTimingGeometry &geometry) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kGrid, 1.0));
    for (double tick : shown.ticks())
        painter.drawLine(QPointF(geometry.xOf(tick), geometry.plot.top()),
                         QPointF(geometry.xOf(tick), geometry.plot.bottom()));
    // The trigger's moment through both outputs' lanes, clear of the captions.
    painter.setPen(QPen(kTriggerInk, 1.0, Qt::DashLine));
    // Drawn per output, since a Setup output ignores triggers and its lanes stay free of the line.
    const double zero = geometry.xOf(0.0);
    for (int output = 0; output < 2; ++output)
        if (shown.outputs[output].trigger != OutputTrace::Trigger::None)
            painter.drawLine(QPointF(zero, geometry.triggerLane[output].top()),
                             QPointF(zero, geometry.lightLane[output].bottom()));
}

void PulseTimingWidget::drawLabels(QPainter &painter, const PulseTimingGeometry &geometry, int output) const
{
    const OutputTrace &trace = shown.outputs[output];
    const double left = kMargin;
    const double width = geometry.plot.left() - 2 * kMargin;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(kInk);

    QFont bold = painter.font();
    bold.setBold(true);
    // The bold font must not outlast this text: the labels below and the caption's elision use the
    // plain one.
    painter.save();
    painter.setFont(bold);
    const QRectF captionRow = geometry.captionRow[output];
    painter.drawText(QRectF(left, captionRow.top(), width, captionRow.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Output %1").arg(output + 1));
    painter.restore();

    const QRectF triggerLane = geometry.triggerLane[output];
    painter.drawText(QRectF(left, triggerLane.top(), width, triggerLane.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     triggerText(trace));

    // Pulsed outputs get a second line with the rate limit, where 0 means it is not known. Setup
    // and Continuous have no such line.
    QString mode = modeText(trace);
    if (trace.kind == OutputTrace::Kind::Pulses)
        mode += QLatin1Char('\n')
                + (trace.maxFrequency > 0 ? tr("Max %1 Hz").arg(trace.maxFrequency) : tr("Max rate unknown"));
    const QRectF lightLane = geometry.lightLane[output];
    painter.drawText(QRectF(left, lightLane.top(), width, lightLane.height()), Qt::AlignLeft | Qt::AlignTop, mode);

    const QRectF captionArea = captionRow.adjusted(4, 0, 0, 0);
    // A caption too long for the plot is cut with an ellipsis instead of running past it.
    const QString caption =
        QFontMetricsF(painter.font()).elidedText(captionText(trace), Qt::ElideRight, captionArea.width());
    painter.drawText(captionArea, Qt::AlignLeft | Qt::AlignVCenter, caption);
}

void PulseTimingWidget::drawOutput(QPainter &painter, const PulseTimingGeometry &geometry, int output) const
{
    const OutputTrace &trace = shown.outputs[output];
    const QRectF lane = geometry.lightLane[output];
    painter.save();
    painter.setClipRect(geometry.plot);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kTriggerInk, 1.0));
    // The 0 A line comes first and the light stands on it; an output with no light shows this line
    // alone.
    painter.drawLine(QPointF(lane.left(), lane.bottom()), QPointF(lane.right(), lane.bottom()));
    for (const TimeSpan &span : trace.light)
        painter.fillRect(geometry.lightRect(output, span, trace.current), kOutputColours[output]);
    painter.restore();
}

// Draws one of three shapes: a gate level for a continuous output on an input, a single edge for
// pulses on an input, or an arrow per event for the other pulsed outputs. A continuous output
// without a gate input matches none and keeps an empty lane.
void PulseTimingWidget::drawTrigger(QPainter &painter, const PulseTimingGeometry &geometry, int output) const
{
    const OutputTrace &trace = shown.outputs[output];
    // Inset so that the high and low levels stay clear of the lane's borders.
    const QRectF lane = geometry.triggerLane[output].adjusted(0, 3, 0, -3);
    if (trace.trigger == OutputTrace::Trigger::None)
        return;
    painter.save();
    painter.setClipRect(geometry.plot);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kTriggerInk, 1.5));
    const double zero = geometry.xOf(0.0);
    const double middle = lane.center().y();

    if (trace.kind == OutputTrace::Kind::Continuous && trace.trigger == OutputTrace::Trigger::Input) {
        // The gate rises at time 0 and falls at its end, low on both sides.
        const double off = geometry.xOf(trace.gate.end);
        QPainterPath gate;
        gate.moveTo(lane.left(), lane.bottom());
        gate.lineTo(zero, lane.bottom());
        gate.lineTo(zero, lane.top());
        gate.lineTo(off, lane.top());
        gate.lineTo(off, lane.bottom());
        gate.lineTo(lane.right(), lane.bottom());
        painter.drawPath(gate);
    } else if (trace.trigger == OutputTrace::Trigger::Input) {
        // The top of the lane is the high level, so a rising edge runs from bottom to top. Only
        // the edge at 0 is drawn here; later entries in trace.triggers are not.
        const double before = trace.rising ? lane.bottom() : lane.top();
        const double after = trace.rising ? lane.top() : lane.bottom();
        QPainterPath edge;
        edge.moveTo(lane.left(), before);
        edge.lineTo(zero, before);
        edge.lineTo(zero, after);
        edge.lineTo(lane.right(), after);
        painter.drawPath(edge);
        drawEdgeArrow(painter, zero, middle, trace.rising);
    } else if (trace.kind == OutputTrace::Kind::Pulses) {
        // The internal trigger and the Test button are events, not levels.
        for (double time : trace.triggers) {
            const double x = geometry.xOf(time);
            painter.drawLine(QPointF(x, lane.bottom()), QPointF(x, lane.top()));
            // Centred 4 below the lane's top, which puts the arrow's tip exactly on the end of the
            // line.
            drawEdgeArrow(painter, x, lane.top() + 4, true);
        }
    }
    painter.restore();
}

void PulseTimingWidget::drawNextTrigger(QPainter &painter, const PulseTimingGeometry &geometry, int output) const
{
    const OutputTrace &trace = shown.outputs[output];
    // 0 means the light head's limit is not known, so nothing is promised.
    if (trace.nextTriggerLimit <= 0.0)
        return;
    const QRectF lane = geometry.triggerLane[output];
    const bool beyond = trace.nextTriggerLimit > shown.end;
    QString text = tr("Next trigger ≥ %1").arg(formatDuration(trace.nextTriggerLimit));
    // Far beyond the pulses it is only pointed at from the axis' end.
    if (beyond)
        text += QStringLiteral(" →");
    // The 6 extra units are slack, so that rounding in the metrics does not cut the text.
    const double textWidth = QFontMetricsF(painter.font()).horizontalAdvance(text) + 6;
    painter.save();
    painter.setClipRect(geometry.plot);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kLimitInk, 1.0));
    // xOf would place the line right of the plot, where the clip hides it, so the text with its
    // arrow stands at the right edge instead.
    if (beyond) {
        painter.drawText(QRectF(lane.right() - textWidth - 4, lane.top(), textWidth, lane.height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
        painter.restore();
        return;
    }
    const double x = geometry.xOf(trace.nextTriggerLimit);
    painter.setPen(QPen(kLimitInk, 1.5, Qt::DashLine));
    painter.drawLine(QPointF(x, lane.top()), QPointF(x, geometry.lightLane[output].bottom()));
    painter.setPen(kLimitInk);
    // The text goes right of the line if it fits, else left. With the plot ending at 700 and
    // textWidth 126, x = 570 gives 696 and fits, while x = 600 gives 726, so the box runs from 470
    // to 596. The box starts 4 further right than this test counts, which the slack in textWidth
    // absorbs.
    const bool roomRight = x + textWidth <= geometry.plot.right();
    const QRectF box = roomRight ? QRectF(x + 4, lane.top(), textWidth, lane.height())
                                 : QRectF(x - 4 - textWidth, lane.top(), textWidth, lane.height());
    painter.drawText(box, (roomRight ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, text);
    painter.restore();
}

// Works without a clip: the axis lies below the plot, and the last label may reach past its right
// edge.
void PulseTimingWidget::drawAxis(QPainter &painter, const PulseTimingGeometry &geometry) const
{
    const QFontMetricsF metrics(painter.font());
    const double y = geometry.axisY;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kInk, 1.0));
    painter.drawLine(QPointF(geometry.plot.left(), y), QPointF(geometry.plot.right(), y));
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (double tick : shown.ticks()) {
        const double x = geometry.xOf(tick);
        painter.drawLine(QPointF(x, y), QPointF(x, y + 4));
        const QString label = shown.tickText(tick);
        const double width = metrics.horizontalAdvance(label);
        // Centred on the tick, with 2 units of slack at either side.
        painter.drawText(QRectF(x - width / 2 - 2, y + 5, width + 4, metrics.height()), Qt::AlignCenter, label);
    }
    painter.drawText(QRectF(geometry.plot.left(), y + 5 + metrics.height(), geometry.plot.width(), metrics.height()),
                     Qt::AlignCenter, tr("Time after the trigger (%1)").arg(shown.unit()));
}
