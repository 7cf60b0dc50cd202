// What the controller does with an output's record after a trigger, in
// times: where each pulse falls, and an axis that shows all of it.
#include "pulsetimeline.h"

#include "vantorclient/setup_form.h"

#include <QtMath>

#include <algorithm>

namespace {

// The Test mode's own trigger runs at 10 Hz.
constexpr double kInternalTriggerPeriod = 100000.0;
// With nothing pulsed there is no length to show; one millisecond makes a
// readable level or gate.
constexpr double kQuietAxis = 1000.0;
// A next trigger much later than the pulses would squeeze them into a few
// pixels; beyond this many times their length it is only pointed at.
constexpr double kFarTrigger = 4.0;
constexpr double kHeadroom = 1.1;
constexpr double kBeforeTrigger = 0.06;
constexpr double kGateShare = 0.6;
constexpr int kTicksWanted = 6;
// A record from elsewhere may ask for billions of pulses.
constexpr uint32_t kMostRepeats = 1u << 30;
// Beyond this many pulses in one train each is far narrower than a pixel
// of any window; the train is drawn as the band it looks like.
constexpr int kMostPulsesDrawn = 4000;

OutputTrace traceOf(const OutputTiming &timing)
{
    const ChannelConfig &cfg = timing.config;
    OutputTrace trace;
    trace.current = static_cast<double>(cfg.current);
    trace.delay = cfg.pulseDelay;
    trace.width = cfg.pulseWidth;
    trace.offTime = cfg.offTime;
    trace.pulsesPerTrigger = cfg.repeat > 1 ? static_cast<int>(std::min<uint32_t>(cfg.repeat, kMostRepeats)) : 1;
    trace.rising = cfg.trigger != 0;
    trace.input = cfg.input == 1 || cfg.input == 2 ? cfg.input : 0;
    trace.maxFrequency = timing.maxFrequency;
    trace.trigger = trace.input != 0 ? OutputTrace::Trigger::Input : OutputTrace::Trigger::Manual;

    if (controller::isSetupForm(cfg)) {
        trace.kind = OutputTrace::Kind::Setup;
        trace.trigger = OutputTrace::Trigger::None;
        return trace;
    }
    if (cfg.mode == API_MODE_CONTINUOUS) {
        trace.kind = OutputTrace::Kind::Continuous;
        return trace;
    }
    if (cfg.mode == API_MODE_TEST)
        trace.trigger = OutputTrace::Trigger::Internal;
    if (timing.maxFrequency > 0)
        trace.nextTriggerLimit = 1e6 / timing.maxFrequency;
    return trace;
}

double niceStep(double span)
{
    const double raw = span / kTicksWanted;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    const double nice = fraction <= 1.0 ? 1.0 : fraction <= 2.0 ? 2.0 : fraction <= 5.0 ? 5.0 : 10.0;
    return nice * magnitude;
}

// The axis covers every pulse of one trigger, and the points where the
// next trigger comes or may come when they are not far beyond.
double axisLengthFor(const std::array<OutputTrace, 2> &outputs)
{
    bool pulsed = false;
    double busy = 0.0;
    for (const OutputTrace &trace : outputs) {
        if (trace.kind == OutputTrace::Kind::Pulses) {
            pulsed = true;
            busy = std::max(busy, trace.activityEnd());
        }
    }
    busy = pulsed ? std::max(busy, 1.0) : kQuietAxis;
    double length = busy;
    for (const OutputTrace &trace : outputs) {
        if (trace.nextTriggerLimit > 0.0 && trace.nextTriggerLimit <= kFarTrigger * busy)
            length = std::max(length, trace.nextTriggerLimit);
        // The internal trigger's next round is shown whole.
        if (trace.trigger == OutputTrace::Trigger::Internal && kInternalTriggerPeriod <= kFarTrigger * busy)
            length = std::max(length, kInternalTriggerPeriod + trace.activityEnd());
    }
    return length * kHeadroom;
}

void fillPulses(OutputTrace &trace, double axisEnd)
{
    trace.triggers.append(0.0);
    if (trace.trigger == OutputTrace::Trigger::Internal)
        for (double t = kInternalTriggerPeriod; t < axisEnd; t += kInternalTriggerPeriod)
            trace.triggers.append(t);
    const double period = trace.width + trace.offTime;
    for (double triggerTime : trace.triggers) {
        if (trace.pulsesPerTrigger > kMostPulsesDrawn) {
            const double begin = triggerTime + trace.delay;
            if (begin < axisEnd)
                trace.light.append({begin, std::min(triggerTime + trace.activityEnd(), axisEnd)});
            continue;
        }
        for (int k = 0; k < trace.pulsesPerTrigger; ++k) {
            const double begin = triggerTime + trace.delay + k * period;
            if (begin >= axisEnd)
                break;
            trace.light.append({begin, std::min(begin + trace.width, axisEnd)});
        }
    }
}

void fillLight(OutputTrace &trace, const PulseTimeline &axis)
{
    switch (trace.kind) {
    case OutputTrace::Kind::Setup:
        trace.light.append({axis.start, axis.end});
        break;
    case OutputTrace::Kind::Continuous:
        // The gate's length is the user's; a share of the axis shows the shape.
        if (trace.input != 0) {
            trace.gate = {0.0, axis.end * kGateShare};
            trace.triggers.append(0.0);
            trace.light.append(trace.gate);
        }
        break;
    case OutputTrace::Kind::Pulses:
        fillPulses(trace, axis.end);
        break;
    }
}

QString trimmedNumber(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

double OutputTrace::activityEnd() const
{
    return delay + pulsesPerTrigger * width + (pulsesPerTrigger - 1) * offTime;
}

PulseTimeline PulseTimeline::of(const std::array<OutputTiming, 2> &timings)
{
    PulseTimeline timeline;
    timeline.outputs = {traceOf(timings[0]), traceOf(timings[1])};
    const double length = axisLengthFor(timeline.outputs);
    timeline.tickStep = niceStep(length);
    timeline.end = std::ceil(length / timeline.tickStep - 1e-9) * timeline.tickStep;
    timeline.start = -kBeforeTrigger * timeline.end;
    for (OutputTrace &trace : timeline.outputs) {
        fillLight(trace, timeline);
        if (!trace.light.isEmpty())
            timeline.highestCurrent = std::max(timeline.highestCurrent, trace.current);
    }
    return timeline;
}

QVector<double> PulseTimeline::ticks() const
{
    QVector<double> result;
    for (int i = 0; i * tickStep <= end + tickStep * 1e-6; ++i)
        result.append(i * tickStep);
    return result;
}

QString PulseTimeline::unit() const
{
    return end < 1e4 ? QStringLiteral("µs") : end < 1e7 ? QStringLiteral("ms") : QStringLiteral("s");
}

double PulseTimeline::unitSize() const
{
    return end < 1e4 ? 1.0 : end < 1e7 ? 1e3 : 1e6;
}

QString PulseTimeline::tickText(double micros) const
{
    return trimmedNumber(micros / unitSize(), 3);
}

QString formatDuration(double micros)
{
    if (micros < 1e4)
        return QStringLiteral("%1 µs").arg(trimmedNumber(micros, micros < 10.0 ? 2 : micros < 100.0 ? 1 : 0));
    if (micros < 1e7)
        return QStringLiteral("%1 ms").arg(trimmedNumber(micros / 1e3, 2));
    return QStringLiteral("%1 s").arg(trimmedNumber(micros / 1e6, 3));
}
