#ifndef PULSETIMELINE_H
#define PULSETIMELINE_H

#include "vantorlib.h"

#include <QString>
#include <QVector>

#include <array>

// What one output would be programmed with, and the highest trigger rate
// its light head allows for that pulse (0 while no light head was asked).
struct OutputTiming
{
    ChannelConfig config{};
    quint16 maxFrequency = 0;
};

// A stretch of time in microseconds after the trigger.
struct TimeSpan
{
    double begin = 0.0;
    double end = 0.0;
};

// One output's light after a trigger at time 0, as the controller would
// produce it from the record.
struct OutputTrace
{
    enum class Kind {
        Pulses,     // one pulse, or a train, per trigger
        Setup,      // a constant low level for aligning optics, whatever the trigger
        Continuous, // on for as long as the gate input is active
    };
    enum class Trigger {
        Input,    // an edge on trigger input 1 or 2
        Internal, // the controller's own 10 Hz trigger
        Manual,   // no input: only the Test button fires it
        None,     // Setup ignores every trigger
    };

    Kind kind = Kind::Pulses;
    Trigger trigger = Trigger::Manual;
    int input = 0; // 1 or 2 with Trigger::Input
    bool rising = true;
    double current = 0.0; // amperes: the height of every pulse, or the level
    double delay = 0.0;
    double width = 0.0;
    double offTime = 0.0;
    int pulsesPerTrigger = 1;
    // The times the output is on within the axis.
    QVector<TimeSpan> light;
    // The times a trigger arrives within the axis (the first at 0).
    QVector<double> triggers;
    // The gate's active stretch of a continuous output.
    TimeSpan gate;
    quint16 maxFrequency = 0;
    // The earliest time after 0 at which the next trigger may come without
    // overdriving the light head; 0 when the rate is not known.
    double nextTriggerLimit = 0.0;

    // The end of what one trigger starts (Pulses only).
    double activityEnd() const;
};

// Both outputs on one time axis that spans what they do after a trigger,
// with a little of the time before it so that the edge itself shows.
struct PulseTimeline
{
    std::array<OutputTrace, 2> outputs;
    double start = 0.0;    // µs, below 0
    double end = 0.0;      // µs
    double tickStep = 0.0; // µs between labelled ticks, starting at 0
    double highestCurrent = 0.0;

    static PulseTimeline of(const std::array<OutputTiming, 2> &timings);

    QVector<double> ticks() const;
    // The unit the axis is labelled in, and microseconds per unit.
    QString unit() const;
    double unitSize() const;
    // A tick's label in that unit: "2.5", not "2.500".
    QString tickText(double micros) const;
};

// "250 µs", "12.5 ms", "1.2 s".
QString formatDuration(double micros);

#endif // PULSETIMELINE_H
