#pragma once

#include <QRgb>

namespace tovaka::tile_edit_colors {

// The fill of an editor card (the tile function card of the tablet layout): the light theme's divider grey, or in
// high contrast a translucent mid grey that stays visible on the dark background.
constexpr QRgb cardFillLight = 0xFFE0E0E0;
constexpr QRgb cardFillHighContrast = 0xFF757575;
constexpr int cardFillHighContrastAlpha = 90;

}  // namespace tovaka::tile_edit_colors
