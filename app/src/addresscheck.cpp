/*
 * Checks a list of address texts in order and names the first bad one to the user in a warning
 * box, which holds up the caller until it is closed.
 */
#include "addresscheck.h"

#include "vantorclient/connections_file.h"

#include <QCoreApplication>
#include <QMessageBox>

bool checkAddresses(QWidget *parent, const QStringList &addresses)
{
    for (const QString &address : addresses) {
        if (!connections::isDottedAddress(address)) {
            QMessageBox::warning(parent, QCoreApplication::translate("AddressCheck", "Invalid address"),
                                 QCoreApplication::translate("AddressCheck",
                                                             "\"%1\" is not an address: it needs four numbers "
                                                             "from 0 to 255, separated by points.")
                                     .arg(address));
            // Returning here keeps it to one box however many texts are bad; an empty list passes.
            return false;
        }
    }
    return true;
}
