/*
 * Scales limits given in whole units up to the integer thousandths that the slider stores, and
 * scales its position back down to a double whenever valueChanged() fires.
 */
#include "mydoubleslider.h"

#include <limits>

namespace {

// A limit beyond what a position can hold saturates instead of overflowing.
int toPosition(int val)
{
    // The division truncates, so with a 32-bit int the bound is 2147483: setMax(3000000) yields
    // 2147483000, where a plain multiplication would overflow.
    constexpr int kMaxValue = std::numeric_limits<int>::max() / MyDoubleSlider::kUnitsPerValue;
    constexpr int kMinValue = std::numeric_limits<int>::min() / MyDoubleSlider::kUnitsPerValue;
    if (val > kMaxValue)
        return kMaxValue * MyDoubleSlider::kUnitsPerValue;
    if (val < kMinValue)
        return kMinValue * MyDoubleSlider::kUnitsPerValue;
    return val * MyDoubleSlider::kUnitsPerValue;
}

} // namespace

MyDoubleSlider::MyDoubleSlider(QWidget *parent)
    : QSlider(parent)
{
    connect(this, &QSlider::valueChanged, this, &MyDoubleSlider::notifyValueChanged);
}

void MyDoubleSlider::setMax(int val)
{
    setMaximum(toPosition(val));
}

void MyDoubleSlider::setMin(int val)
{
    setMinimum(toPosition(val));
}

void MyDoubleSlider::notifyValueChanged(int val)
{
    emit dValueChanged(static_cast<double>(val) / static_cast<double>(kUnitsPerValue));
}
