#pragma once

#include "platform/device_locale.h"

namespace tovaka {

// The user's first preferred UI language, else the system locale.
class SystemDeviceLocale : public DeviceLocale {
public:
    QString localeName() const override;
};

}  // namespace tovaka
