#pragma once

#include "core/util/timestamp.h"

namespace tovaka {

class Clock {
public:
    virtual ~Clock() = default;

    // The current time as local time.
    virtual Timestamp now() const = 0;
};

}  // namespace tovaka
