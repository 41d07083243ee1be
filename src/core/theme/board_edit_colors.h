#pragma once

#include <QRgb>

namespace tovaka::board_edit_colors {

// The board editor's app bar: the magnifier while it is on (its fill at this alpha), and the stripes over the bar,
// black on a light board and white on a dark one.
constexpr QRgb magnifierOn = 0xFF5A9A5A;
constexpr int magnifierOnFillAlpha = 30;
constexpr int stripesOnLightAlpha = 20;
constexpr int stripesOnDarkAlpha = 35;
// The help button of the app bar.
constexpr QRgb helpButton = 0xFF42A5F5;

// The AI assistant button's icon and label outside high contrast: a left-to-right gradient.
constexpr QRgb aiGradientStart = 0xFFFF8E53;
constexpr QRgb aiGradientEnd = 0xFFFECA57;

// The toolbar strip: the board colour blended toward white on a dark board, toward black on a light one.
constexpr double surfaceLightenOnDark = 0.08;
constexpr double surfaceDarkenOnLight = 0.05;

// A highlighted toolbar button (the dynamic row while it is on) and the Delete button: fills at these alphas.
constexpr int highlightFillAlpha = 30;
constexpr int deleteFillAlpha = 30;

// The overflow scroller's edge tint: the accent at this alpha at the edge, fading to nothing inwards.
constexpr int edgeTintAlpha = 64;

// Behind the board settings drawer.
constexpr QRgb drawerScrim = 0x8A000000;

// Help popups: their shadow outside high contrast.
constexpr QRgb helpPopupShadow = 0x28000000;

}  // namespace tovaka::board_edit_colors
