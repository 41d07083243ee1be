#pragma once

#include "platform/motion_preference.h"

namespace tovaka {

// A system whose reduce-motion setting a test turns on and off; off unless told otherwise.
class FakeMotionPreference : public MotionPreference {
public:
    bool reduceMotion() const override { return reduce_; }
    void set(bool reduce) { reduce_ = reduce; }

private:
    bool reduce_ = false;
};

}  // namespace tovaka
