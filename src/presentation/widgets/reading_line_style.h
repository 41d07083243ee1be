#pragma once

#include <QColor>

#include "core/theme/app_palette.h"

namespace tovaka {

// What the reading line's parts share: the colours and sizes of chips and marks.
namespace reading_line_style {

// Chips keep the light theme's green and ink whatever the board's background.
constexpr QRgb chipGreen = AppPalette::lightValues.primary;
constexpr QRgb darkInk = AppPalette::lightValues.textPrimary;

constexpr double spaceBarHeight = 44;

inline QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

}  // namespace reading_line_style

}  // namespace tovaka
