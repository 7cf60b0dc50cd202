#ifndef MYDOUBLESLIDER_H
#define MYDOUBLESLIDER_H

#include <QSlider>

// A slider for a value with three decimals.  Its integer position counts
// thousandths, so callers position it with the ordinary setValue() and listen
// to dValueChanged() for the represented value.
class MyDoubleSlider : public QSlider
{
    Q_OBJECT

public:
    explicit MyDoubleSlider(QWidget *parent = nullptr);

    static constexpr int kUnitsPerValue = 1000;

signals:
    void dValueChanged(double val);

public slots:
    // Limits in represented units: setMax(25) lets the slider reach 25.000.
    void setMax(int val);
    void setMin(int val);
    void notifyValueChanged(int val);
};

#endif // MYDOUBLESLIDER_H
