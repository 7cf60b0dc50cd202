#ifndef DEVICECONFIG_H
#define DEVICECONFIG_H

#include "profile_file.h"

#include <QMetaType>

// DeviceConfig travels in JsonLoader's signals.
Q_DECLARE_METATYPE(DeviceConfig)

#endif // DEVICECONFIG_H
