#pragma once

#include <QLatin1String>
#include <QRgb>
#include <array>

// The background colours a board can be given in its settings. The colour text is what the board row stores, so
// never change a value; the key names the swatch in the UI texts.
namespace tovaka::board_background_colors {

struct Swatch {
    QLatin1String hex;
    QLatin1String key;
};

inline constexpr std::array<Swatch, 15> swatches{{
    {QLatin1String("#FAF8F5"), QLatin1String("cream")},
    {QLatin1String("#FFFFFF"), QLatin1String("white")},
    {QLatin1String("#FFF8E1"), QLatin1String("lightYellow")},
    {QLatin1String("#FFF3E0"), QLatin1String("lightOrange")},
    {QLatin1String("#FCE4EC"), QLatin1String("lightPink")},
    {QLatin1String("#F3E5F5"), QLatin1String("lightPurple")},
    {QLatin1String("#E8EAF6"), QLatin1String("lightBlue")},
    {QLatin1String("#E0F7FA"), QLatin1String("lightCyan")},
    {QLatin1String("#E8F5E9"), QLatin1String("lightGreen")},
    {QLatin1String("#EFEBE9"), QLatin1String("lightBrown")},
    {QLatin1String("#ECEFF1"), QLatin1String("lightGray")},
    {QLatin1String("#616161"), QLatin1String("darkGray")},
    {QLatin1String("#37474F"), QLatin1String("darkBlueGray")},
    {QLatin1String("#263238"), QLatin1String("almostBlack")},
    {QLatin1String("#000000"), QLatin1String("black")},
}};

// The check mark on a selected swatch: dark on light swatches, white on dark ones.
inline constexpr QRgb checkOnLight = 0xFF2D3436;
inline constexpr QRgb checkOnDark = 0xFFFFFFFF;
// Above this relative luminance a swatch counts as light.
inline constexpr double lightLuminance = 0.4;
// The glow around the selected swatch: the primary colour at this alpha (of 255), blurred by this radius.
inline constexpr int selectedGlowAlpha = 60;
inline constexpr int selectedGlowBlur = 6;

}  // namespace tovaka::board_background_colors
