#pragma once

#include <QColor>

#include "core/theme/app_palette.h"

// The icon colours of the home's developer tools. Each tool keeps its own hue in both themes so that a developer
// tells them apart at a glance; the destructive one borrows the palette's error red.
namespace tovaka::developer_tool_colors {

inline constexpr QRgb exportAll = 0xFF9C27B0;   // purple
inline constexpr QRgb seedBoards = 0xFF009688;  // teal
inline constexpr QRgb debugLog = 0xFF607D8B;    // blue-grey

// The light red under an error entry of the debug log: the error red at this alpha over the dialog.
inline constexpr int errorEntryFillAlpha = 20;

}  // namespace tovaka::developer_tool_colors
