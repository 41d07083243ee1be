#pragma once

#include <QString>

namespace tovaka {

// The platform's current primary locale.
class DeviceLocale {
public:
    virtual ~DeviceLocale() = default;

    // The locale's name as the platform gives it, language first: "he-IL", "en_AU", "iw", "ar".
    virtual QString localeName() const = 0;
};

}  // namespace tovaka
