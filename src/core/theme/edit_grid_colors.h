#pragma once

#include <QRgb>

namespace tovaka::edit_grid_colors {

// Drop previews of the board editor's grid: tiles pushed aside, and a move that would change nothing or is refused.
// The group's own preview is the palette's primary colour.
constexpr QRgb displacedPreview = 0xFF42A5F5;
constexpr QRgb refusedPreview = 0xFFE53935;
constexpr int groupFillAlpha = 35;
constexpr int groupBorderAlpha = 120;
constexpr int displacedFillAlpha = 25;
constexpr int displacedBorderAlpha = 90;
constexpr int refusedFillAlpha = 25;
constexpr int refusedBorderAlpha = 80;

// The pill of the sideways-scroll controls outside high contrast, hovered and at rest.
constexpr QRgb scrollPillHovered = 0xFF8A9A8E;
constexpr QRgb scrollPill = 0xCC8A9A8E;

// The core-word columns' shading behind the tiles (the palette's divider at this alpha).
constexpr int corePanelAlpha = 80;

}  // namespace tovaka::edit_grid_colors
