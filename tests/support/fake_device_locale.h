#pragma once

#include "platform/device_locale.h"

namespace tovaka {

// A device whose locale a test chooses; Hebrew (Israel) unless told otherwise.
class FakeDeviceLocale : public DeviceLocale {
public:
    FakeDeviceLocale() = default;
    explicit FakeDeviceLocale(QString name) : name_(std::move(name)) {}

    QString localeName() const override { return name_; }
    void set(QString name) { name_ = std::move(name); }

private:
    QString name_ = QStringLiteral("he-IL");
};

}  // namespace tovaka
