/*
 * Reports the version the running application set on QCoreApplication, paired with the build
 * number given at construction; an empty version gives no result.
 */
#include "platform/application_package_info.h"

#include <QCoreApplication>

namespace tovaka {

ApplicationPackageInfo::ApplicationPackageInfo(QString buildNumber) : buildNumber_(std::move(buildNumber)) {}

std::optional<PackageVersion> ApplicationPackageInfo::read() const {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) return std::nullopt;
    return PackageVersion{version, buildNumber_};
}

}  // namespace tovaka
