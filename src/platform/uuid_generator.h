#pragma once

#include <QString>

namespace tovaka {

class UuidGenerator {
public:
    virtual ~UuidGenerator() = default;

    // A version-4 UUID in lower case, 36 characters, without braces.
    virtual QString newUuid() = 0;
};

}  // namespace tovaka
