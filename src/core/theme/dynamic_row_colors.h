#pragma once

#include <QRgb>

#include "core/theme/tile_palette_colors.h"

// The dynamic row band of the board editor: its fills and the colours its background can be given. The colour text
// is what the board row stores, so never change a value; the key names the swatch in the UI texts. The tile
// editor offers the same list for tile backgrounds.
namespace tovaka::dynamic_row_colors {

// The tile editor's background swatches: one list, so a colour given to the band is one a tile can have too.
inline constexpr const auto& swatches = tile_palette_colors::backgrounds;

// The band without a colour of its own: a faint green.
inline constexpr QRgb defaultFill = 0xFF7CB67C;
inline constexpr int defaultFillAlpha = 48;
// The band in high contrast, whatever colour the board gives it.
inline constexpr QRgb highContrastFill = 0xFF2A2A2A;

}  // namespace tovaka::dynamic_row_colors
