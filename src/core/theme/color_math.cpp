/*
 * Computes sRGB relative luminance and sorts colours into dark or light around darkLuminanceLimit.
 */
#include "core/theme/color_math.h"

#include <cmath>

namespace tovaka::color_math {

namespace {

// Undoes sRGB gamma for one channel in 0..1: linear at the dark end, a 2.4 power above.
double linearChannel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF()) +
           0.0722 * linearChannel(rgb.blueF());
}

bool isDark(double luminance, AtLimit atLimit) {
    // Only a luminance of exactly 0.4 differs: dark with AtLimit::dark, else light.
    return atLimit == AtLimit::dark ? luminance <= darkLuminanceLimit : luminance < darkLuminanceLimit;
}

bool isDark(const QColor& color, AtLimit atLimit) { return isDark(relativeLuminance(color), atLimit); }

}  // namespace tovaka::color_math
