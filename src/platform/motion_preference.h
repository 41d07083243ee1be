#pragma once

namespace tovaka {

// The system's accessibility setting that asks apps for less motion (animations turned off).
class MotionPreference {
public:
    virtual ~MotionPreference() = default;

    // True while the system asks apps to reduce animations; false where it does not, or cannot tell.
    virtual bool reduceMotion() const = 0;
};

}  // namespace tovaka
