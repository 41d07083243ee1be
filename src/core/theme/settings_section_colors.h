#pragma once

#include <QRgb>
#include <array>

// Colours of the settings sections that the palette has no role for.
namespace tovaka::settings_section_colors {

// The fill of a chosen option card (a soft green at alpha 51), under its primary-coloured frame.
inline constexpr QRgb selectedOptionFill = 0x33A8D5A8;
// The alpha of the fill of the guided-mode chip and of the account deletion's warning box, over their colour.
inline constexpr int chipFillAlpha = 40;
inline constexpr int warningFillAlpha = 20;
// The Instagram button's gradient, from the bottom-left to the top-right corner.
inline constexpr std::array<QRgb, 5> instagramGradient{0xFFFEDA75, 0xFFFA7E1E, 0xFFD62976, 0xFF962FBF, 0xFF4F5BD5};
// Text on the Instagram gradient.
inline constexpr QRgb onInstagram = 0xFFFFFFFF;
// Check marks on a palette swatch: dark on light swatches, light on dark ones.
inline constexpr QRgb checkOnLight = 0xFF000000;
inline constexpr QRgb checkOnDark = 0xFFFFFFFF;

}  // namespace tovaka::settings_section_colors
