/*
 * Maps a progress t to a curved 0..1 progress, clamping t first, so every curve gives its start
 * and end values for any t at or beyond 0 or 1.
 */
#include "presentation/board/game_effects/easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovaka::easing {

namespace {
double unit(double t) { return std::clamp(t, 0.0, 1.0); }
}  // namespace

double easeOut(double t) { return std::sin(unit(t) * std::numbers::pi / 2); }

double easeOutQuad(double t) {
    const double u = 1 - unit(t);
    return 1 - u * u;
}

double easeOutCubic(double t) {
    const double u = 1 - unit(t);
    return 1 - u * u * u;
}

double easeInOutCubic(double t) {
    t = unit(t);
    if (t < 0.5) return 4 * t * t * t;
    const double u = -2 * t + 2;
    return 1 - u * u * u / 2;
}

double easeOutBack(double t) {
    t = unit(t);
    constexpr double c1 = 1.70158;
    constexpr double c3 = c1 + 1;
    const double u = t - 1;
    // Overshoots 1 before settling: at t = 0.5, u = −0.5 gives 1 − 0.338 + 0.425 ≈ 1.088.
    return 1 + c3 * u * u * u + c1 * u * u;
}

double elasticOut(double t) {
    t = unit(t);
    // The formula at t = 1 gives about 1.0005, so both ends are returned exactly.
    if (t == 0.0 || t == 1.0) return t;
    constexpr double c4 = 2 * std::numbers::pi / 3;
    return std::pow(2.0, -10 * t) * std::sin((t * 10 - 0.75) * c4) + 1;
}

}  // namespace tovaka::easing
