#ifndef DEVICECONFIG_H
#define DEVICECONFIG_H

#include "vantorlib.h"

#include <QMetaType>

// The settings of both outputs, output 1 first: what a settings profile holds.
struct DeviceConfig
{
    ChannelConfig channel[2];
};

Q_DECLARE_METATYPE(DeviceConfig)

#endif // DEVICECONFIG_H
