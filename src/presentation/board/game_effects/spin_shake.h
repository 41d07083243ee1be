#pragma once

#include <QSizeF>
#include <QTransform>

namespace tovaka {

// The spin-and-shake of the whole board as a function of its clock's value v (0 to 1 over 1600 ms): one
// clockwise turn that dips to 0.85 in size over the first 900 ms, then four left-right swings dying out.
struct SpinShake {
    static constexpr int durationMs = 1600;
    // Where the spin ends and the shake begins.
    static constexpr double shakeStart = 0.5625;
    static constexpr double shakeAmplitude = 14;

    // Radians, clockwise.
    static double rotation(double v);
    static double scale(double v);
    // Logical pixels to the right.
    static double offsetX(double v);
    // Scale about the centre of the area, then rotate about it, then shift.
    static QTransform transform(double v, QSizeF area);
    // The shake step 0..8 for v past the spin; -1 before.
    static int shakeStep(double v);
};

}  // namespace tovaka
