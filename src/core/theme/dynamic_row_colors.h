#pragma once

#include <QLatin1String>
#include <QRgb>
#include <array>

// The dynamic row band of the board editor: its fills and the colours its background can be given. The colour text
// is what the board row stores, so never change a value; the key names the swatch in the UI texts. The tile
// editor offers the same list for tile backgrounds.
namespace tovaka::dynamic_row_colors {

struct Swatch {
    QLatin1String key;
    QLatin1String hex;
};

inline constexpr std::array<Swatch, 25> swatches{{
    {QLatin1String("white"), QLatin1String("#FFFFFF")},
    {QLatin1String("grayishWhite"), QLatin1String("#F5F5F5")},
    {QLatin1String("lightYellow"), QLatin1String("#FFF8E1")},
    {QLatin1String("lightOrange"), QLatin1String("#FFF3E0")},
    {QLatin1String("lightPink"), QLatin1String("#FCE4EC")},
    {QLatin1String("lightRed"), QLatin1String("#FFCDD2")},
    {QLatin1String("lightPurple"), QLatin1String("#F3E5F5")},
    {QLatin1String("lightBlue"), QLatin1String("#E8EAF6")},
    {QLatin1String("lightCyan"), QLatin1String("#E0F7FA")},
    {QLatin1String("lightTurquoise"), QLatin1String("#B2DFDB")},
    {QLatin1String("lightGreen"), QLatin1String("#E8F5E9")},
    {QLatin1String("lightBrown"), QLatin1String("#EFEBE9")},
    {QLatin1String("beige"), QLatin1String("#D7CCC8")},
    {QLatin1String("lightGray"), QLatin1String("#ECEFF1")},
    {QLatin1String("bluishGray"), QLatin1String("#CFD8DC")},
    {QLatin1String("gray"), QLatin1String("#E0E0E0")},
    {QLatin1String("yellow"), QLatin1String("#FFE082")},
    {QLatin1String("green"), QLatin1String("#A5D6A7")},
    {QLatin1String("blue"), QLatin1String("#90CAF9")},
    {QLatin1String("purple"), QLatin1String("#CE93D8")},
    {QLatin1String("pink"), QLatin1String("#F48FB1")},
    {QLatin1String("orange"), QLatin1String("#FFE0B2")},
    {QLatin1String("peach"), QLatin1String("#FFAB91")},
    {QLatin1String("turquoise"), QLatin1String("#80CBC4")},
    {QLatin1String("brown"), QLatin1String("#BCAAA4")},
}};

// The band without a colour of its own: a faint green.
inline constexpr QRgb defaultFill = 0xFF7CB67C;
inline constexpr int defaultFillAlpha = 48;
// The band in high contrast, whatever colour the board gives it.
inline constexpr QRgb highContrastFill = 0xFF2A2A2A;

}  // namespace tovaka::dynamic_row_colors
