#pragma once

#include "platform/package_info.h"

namespace tovaka {

// The running program's package information: the application version the program set at start (the project's
// version) and the build number it was built with (none for builds without one).
class ApplicationPackageInfo : public PackageInfo {
public:
    explicit ApplicationPackageInfo(QString buildNumber = {});
    std::optional<PackageVersion> read() const override;

private:
    QString buildNumber_;
};

}  // namespace tovaka
