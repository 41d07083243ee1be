#pragma once

#include <QColor>

// The account screens draw their own controls in fixed light colours. Those that are palette tokens come from
// AppPalette::lightValues; these are the translucent states that have no token.
namespace tovaka::account_screen_colors {

// The shadow under the form card (alpha 20).
inline constexpr QRgb cardShadow = 0x14000000;
// Darkens a choice button while it is held (alpha 16).
inline constexpr QRgb pressedTint = 0x10000000;
// The main button with nothing to do: its fill (alpha 31) and its label (alpha 97).
inline constexpr QRgb disabledFill = 0x1F000000;
inline constexpr QRgb disabledInk = 0x61000000;

}  // namespace tovaka::account_screen_colors
