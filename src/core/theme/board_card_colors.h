#pragma once

#include <QColor>

// The home's board cards mark a few states in fixed colours, the same in both themes: they must read as "delete",
// "developer tool" and "pressed" whatever the palette around them.
namespace tovaka::board_card_colors {

// The delete badge, its shadow and the delete dialog's button.
inline constexpr QRgb deleteAction = 0xFFEF5350;
// The developer-only "Export JSON" entry.
inline constexpr QRgb developerAction = 0xFF9C27B0;
// The ring around a pressed card.
inline constexpr QRgb pressRing = 0xFFFFA726;
// Behind a bottom sheet, over the screen (black at alpha 82).
inline constexpr QRgb sheetScrim = 0x52000000;

// Alphas of 255.
inline constexpr int badgeShadowAlpha = 80;
inline constexpr int dashedOutlineAlpha = 160;
inline constexpr int selectionTintAlpha = 30;

}  // namespace tovaka::board_card_colors
