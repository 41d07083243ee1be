#pragma once

#include <QColor>

namespace tovaka::color_math {

// The ends of the grey scale: for tinting a colour toward white or shading it toward black, and for ink that must
// stand out on a colour the user chose. Use AppPalette tokens for the theme's own surfaces and text.
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;

// Backgrounds whose relative luminance lies below this are dark: light ink and lightened tints go on them.
inline constexpr double darkLuminanceLimit = 0.4;

// Where a colour of exactly darkLuminanceLimit falls. Callers differ, and each keeps its own side so that no colour
// changes its look.
enum class AtLimit { dark, light };

// The sRGB relative luminance (0 black … 1 white) of the colour's RGB channels; alpha is ignored.
double relativeLuminance(const QColor& color);

bool isDark(double luminance, AtLimit atLimit);
bool isDark(const QColor& color, AtLimit atLimit);

}  // namespace tovaka::color_math
