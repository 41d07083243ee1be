#pragma once

#include "platform/package_info.h"

namespace tovaka {

// Package information a test sets; none unless `version` is set.
class FakePackageInfo : public PackageInfo {
public:
    std::optional<PackageVersion> read() const override {
        ++reads;
        return version;
    }

    std::optional<PackageVersion> version;
    mutable int reads = 0;
};

}  // namespace tovaka
