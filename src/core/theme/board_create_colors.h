#pragma once

#include <QRgb>

// The board creation screen: the accent of each creation type, and the import mode's error box.
namespace tovaka::board_create_colors {

inline constexpr QRgb aiAccent = 0xFFE6A817;
inline constexpr QRgb importAccent = 0xFF4DB6AC;
inline constexpr QRgb templateAccent = 0xFF7986CB;
inline constexpr QRgb importError = 0xFFEF5350;
// The tint of a type card's badge and of the import error box: the accent at this alpha (of 255).
inline constexpr int badgeAlpha = 25;
inline constexpr int errorBoxAlpha = 20;
// The example chips of the AI prompt: the primary colour at this alpha.
inline constexpr int exampleChipAlpha = 18;
// The microphone button while dictation is busy: the primary colour at this alpha.
inline constexpr int micBusyAlpha = 35;
// The header chip over a landscape detail screen: the background at this alpha.
inline constexpr int headerChipAlpha = 230;

}  // namespace tovaka::board_create_colors
