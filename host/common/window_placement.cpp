/*
 * Scales a 96-DPI placement to a screen's DPI; for example, 144 DPI turns a width of 1280 into
 * 1920.
 */
#include "window_placement.h"

WindowPlacement scaleWindowPlacement(const WindowPlacement& units, unsigned dpi) {
    const double scale = (dpi == 0 ? kBaseDpi : dpi) / static_cast<double>(kBaseDpi);
    const auto scaled = [scale](int value) { return static_cast<int>(value * scale); };
    return {scaled(units.x), scaled(units.y), scaled(units.width), scaled(units.height)};
}
