#include "core/theme/board_tile_spacing.h"

#include <algorithm>
#include <cmath>

namespace tovaka {

double BoardTileSpacing::resolve(TileStyle style, double columns, double rows, double density, double availableWidth,
                                 double availableHeight, double spacingScale, double extraRowGaps) {
    double scale = std::isfinite(spacingScale) ? std::clamp(spacingScale, 0.0, maxScale) : 1.0;
    // The simple style's normal gap is none; it grows only from a scale above 1.
    if (style == TileStyle::simple) scale = std::max(0.0, scale - 1.0);
    double gap = density * baseGap * scale;
    // All gaps across the grid together never take more than half of it.
    if (columns > 1) gap = std::min(gap, std::max(0.0, availableWidth) / ((columns - 1) * 2));
    const double rowGaps = rows - 1 + extraRowGaps;
    if (rowGaps > 0) gap = std::min(gap, std::max(0.0, availableHeight) / (rowGaps * 2));
    return gap;
}

}  // namespace tovaka
