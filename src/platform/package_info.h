#pragma once

#include <QString>
#include <optional>

namespace tovaka {

// The installed program's version and build number.
struct PackageVersion {
    QString version;
    QString buildNumber;  // empty when the build has none

    // "<version>+<build number>", or the version alone without a build number.
    QString text() const { return buildNumber.isEmpty() ? version : version + QLatin1Char('+') + buildNumber; }
};

// Where the program reads its own package information (problem reports carry it).
class PackageInfo {
public:
    virtual ~PackageInfo() = default;
    // None when the information cannot be read.
    virtual std::optional<PackageVersion> read() const = 0;
};

}  // namespace tovaka
