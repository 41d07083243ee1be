/*
 * Declares the Clock implementation that reads real system time.
 */
#pragma once

#include "platform/clock.h"

namespace tovaka {

class SystemClock : public Clock {
public:
    Timestamp now() const override;
};

}  // namespace tovaka
