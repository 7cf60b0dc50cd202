#include "pulsescalespinner.h"

#include <algorithm>

PulseScaleSpinner::PulseScaleSpinner(QWidget *parent)
    : QSpinBox(parent)
{
    setPrefix(tr("Scale "));
}

void PulseScaleSpinner::setScales(const QList<int> &scales)
{
    scaleList = scales;
    if (scaleList.isEmpty())
        return;
    const auto [lowest, highest] = std::minmax_element(scaleList.cbegin(), scaleList.cend());
    setRange(*lowest, *highest);
}

// The list element the current value belongs to: a value between two
// elements counts as the lower one.
int PulseScaleSpinner::currentScale() const
{
    const int v = value();
    if (v <= minimum())
        return minimum();
    if (v >= maximum())
        return maximum();
    const auto firstAbove = std::find_if(scaleList.cbegin(), scaleList.cend(), [v](int scale) { return scale > v; });
    if (firstAbove == scaleList.cend())
        return minimum();
    if (firstAbove == scaleList.cbegin())
        return *firstAbove;
    return *(firstAbove - 1);
}

void PulseScaleSpinner::stepBy(int steps)
{
    if (scaleList.isEmpty())
        return;
    // Text still being typed (no keyboard tracking) must count before the step.
    interpretText();

    const int scale = currentScale();
    const int index = scaleList.indexOf(scale);
    const qint64 target = qint64{index} + steps;
    // A step past either end stays at the current element instead of jumping
    // to the end, so a page step never throws the slider range far away.
    const bool inList = index >= 0 && target >= 0 && target < scaleList.size();
    setValue(inList ? scaleList.at(static_cast<int>(target)) : scale);
    // As the spin box's own stepping does, so that typing replaces the value.
    selectAll();
}

void PulseScaleSpinner::ensureCovers(int value)
{
    if (scaleList.isEmpty() || value <= this->value())
        return;
    const auto holding = std::find_if(scaleList.cbegin(), scaleList.cend(),
                                      [value](int scale) { return scale >= value; });
    if (value > scaleList.last() || holding == scaleList.cend())
        setValue(scaleList.last());
    else
        setValue(*holding);
}
