#ifndef ADDRESSCHECK_H
#define ADDRESSCHECK_H

#include <QStringList>

class QWidget;

// The longest controller address, a port after it included, that the
// window passes to the library: what its address buffer has always held.
constexpr int kLongestControllerAddress = 23;

// True when every text is a dotted IPv4 address with numbers of 0 to 255.
// Otherwise a warning box over parent says so and the caller keeps the
// values from being saved: an input mask alone lets 999.999.999.999 and an
// empty address through.
bool checkAddresses(QWidget *parent, const QStringList &addresses);

#endif // ADDRESSCHECK_H
