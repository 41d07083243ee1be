#pragma once

#include "domain/entities/enums.h"

namespace tovaka {

// The gap between neighbouring tiles of a board grid, in logical pixels.
class BoardTileSpacing {
public:
    static constexpr double baseGap = 8;
    static constexpr double maxScale = 6;

    // columns/rows: the visible grid (a sideways-scrolling grid passes visible columns + 0.3). density: normally
    // ResponsiveContext::densityScale (a small preview passes 0.25). spacingScale: the user's tileSpacingScale.
    // extraRowGaps: further row gaps the caller places (2 with the dynamic row band).
    // Cell width is then (availableWidth - (columns - 1) * gap) / columns, and likewise the height.
    static double resolve(TileStyle style, double columns, double rows, double density, double availableWidth,
                          double availableHeight, double spacingScale, double extraRowGaps = 0);
};

}  // namespace tovaka
