/*
 * Maps the board clock's value v to the spin-and-shake pose. Before shakeStart it gives an eased
 * full turn with a sine-shaped dip in scale; after it, a damped horizontal sine. transform
 * combines the two into one QTransform about the area's centre.
 */
#include "presentation/board/game_effects/spin_shake.h"

#include <cmath>
#include <numbers>

#include "presentation/board/game_effects/easing.h"

namespace tovaka {

namespace {
using std::numbers::pi;

bool spinning(double v) { return v > 0 && v < SpinShake::shakeStart; }
double spinProgress(double v) { return easing::easeInOutCubic(v / SpinShake::shakeStart); }
double shakeProgress(double v) { return (v - SpinShake::shakeStart) / (1 - SpinShake::shakeStart); }
}  // namespace

double SpinShake::rotation(double v) { return spinning(v) ? 2 * pi * spinProgress(v) : 0.0; }

// sin(π·p) peaks at p = 0.5, so the scale bottoms out at 1 − 0.15 = 0.85 halfway through the turn
// and is back to 1 at both ends.
double SpinShake::scale(double v) { return spinning(v) ? 1 - 0.15 * std::sin(pi * spinProgress(v)) : 1.0; }

double SpinShake::offsetX(double v) {
    if (v < shakeStart) return 0;
    const double u = shakeProgress(v);
    // 8π over u 0..1 is four full periods, so four left-right swings, and (1 − u) damps them to 0
    // at v = 1. For example, u = 0.0625 gives sin(π/2)·0.9375·14 ≈ 13.1 px.
    return std::sin(8 * pi * u) * (1 - u) * shakeAmplitude;
}

QTransform SpinShake::transform(double v, QSizeF area) {
    if (v <= 0) return {};
    const double cx = area.width() / 2;
    const double cy = area.height() / 2;
    const double s = scale(v);
    QTransform t;
    // QTransform applies the last-added step first.
    t.translate(offsetX(v), 0);
    t.translate(cx, cy);
    t.rotateRadians(rotation(v));
    t.scale(s, s);
    t.translate(-cx, -cy);
    return t;
}

int SpinShake::shakeStep(double v) {
    if (v <= shakeStart) return -1;
    // floor(u·8) is 0..7 across the shake and reaches 8 only at v = 1.
    return static_cast<int>(std::floor(shakeProgress(v) * 8));
}

}  // namespace tovaka
