#ifndef PULSESCALESPINNER_H
#define PULSESCALESPINNER_H

#include <QList>
#include <QSpinBox>

// A spin box whose steps walk a fixed list of full-scale values ("Scale 250").
// Typing stays the spin box's own: any whole number between the smallest and
// the largest scale is accepted, and a later step starts from the scale just
// below it.
class PulseScaleSpinner : public QSpinBox
{
    Q_OBJECT

public:
    explicit PulseScaleSpinner(QWidget *parent = nullptr);

    // Replaces the list (kept in the order given, ascending in practice) and
    // makes its smallest and largest elements the spin box's limits.
    void setScales(const QList<int> &scales);
    const QList<int> &scales() const { return scaleList; }

    void stepBy(int steps) override;

    // Raises the scale to the first one that holds value, or to the last one
    // when none does; never lowers it.
    void ensureCovers(int value);

private:
    int currentScale() const;

    QList<int> scaleList;
};

#endif // PULSESCALESPINNER_H
