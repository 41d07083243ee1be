#pragma once

namespace tovaka {

enum class HapticFeedback { heavyImpact, mediumImpact, lightImpact, selectionClick, vibrate };

// Where the effects send their haptic requests; desktop platforms have none, so the host may have no sink.
class EffectHaptics {
public:
    virtual ~EffectHaptics() = default;
    virtual void request(HapticFeedback feedback) = 0;
};

}  // namespace tovaka
