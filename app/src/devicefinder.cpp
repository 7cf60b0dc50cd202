#include "devicefinder.h"

#include "vantorlib.h"

#include <cstring>

QString DeviceFinder::addressText(quint32 address)
{
    unsigned char octets[4];
    std::memcpy(octets, &address, sizeof octets);
    return QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
}

void DeviceFinder::findDevices()
{
    constexpr int kMaxAddresses = 32;
    uint32_t addresses[kMaxAddresses] = {};
    uint16_t count = 0;
    const uint16_t status = api_get_vantor_addrs(addresses, kMaxAddresses, &count);
    if (status != 0) {
        emit error(tr("Error %1").arg(static_cast<qint16>(status)));
        return;
    }
    QStringList devices;
    for (int i = 0; i < count && i < kMaxAddresses; ++i)
        devices << addressText(addresses[i]);
    emit finished(devices);
}
