#pragma once

#include <QLatin1String>
#include <QRgb>
#include <array>

// The colours a tile can be given in the editors: background, text and border swatches. The colour text is what
// the tile row stores, so never change a value; the key names the swatch in the UI texts. The same lists are the
// program's shared colour palettes (category colours, the dynamic row's colour). Gradients are not colours: they
// are stored as a word category, and their colours are those of the category (CategoryColors).
namespace tovaka::tile_palette_colors {

struct Swatch {
    QLatin1String key;
    QLatin1String hex;
};

inline constexpr std::array<Swatch, 25> backgrounds{{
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

inline constexpr std::array<Swatch, 13> texts{{
    {QLatin1String("dark"), QLatin1String("#2D3436")},
    {QLatin1String("white"), QLatin1String("#FFFFFF")},
    {QLatin1String("black"), QLatin1String("#000000")},
    {QLatin1String("darkRed"), QLatin1String("#B71C1C")},
    {QLatin1String("bordeaux"), QLatin1String("#880E4F")},
    {QLatin1String("darkGreen"), QLatin1String("#1B5E20")},
    {QLatin1String("darkBlue"), QLatin1String("#0D47A1")},
    {QLatin1String("darkPurple"), QLatin1String("#4A148C")},
    {QLatin1String("darkOrange"), QLatin1String("#E65100")},
    {QLatin1String("darkGray"), QLatin1String("#455A64")},
    {QLatin1String("charcoal"), QLatin1String("#424242")},
    {QLatin1String("brown"), QLatin1String("#795548")},
    {QLatin1String("darkBrown"), QLatin1String("#5D4037")},
}};

inline constexpr std::array<Swatch, 18> borders{{
    {QLatin1String("black"), QLatin1String("#000000")},
    {QLatin1String("white"), QLatin1String("#FFFFFF")},
    {QLatin1String("gray"), QLatin1String("#616161")},
    {QLatin1String("lightGray"), QLatin1String("#BDBDBD")},
    {QLatin1String("red"), QLatin1String("#D32F2F")},
    {QLatin1String("green"), QLatin1String("#388E3C")},
    {QLatin1String("lightGreen"), QLatin1String("#43A047")},
    {QLatin1String("blue"), QLatin1String("#1976D2")},
    {QLatin1String("lightBlue"), QLatin1String("#1E88E5")},
    {QLatin1String("orange"), QLatin1String("#F57C00")},
    {QLatin1String("lightOrange"), QLatin1String("#FB8C00")},
    {QLatin1String("purple"), QLatin1String("#7B1FA2")},
    {QLatin1String("pink"), QLatin1String("#C2185B")},
    {QLatin1String("vividPink"), QLatin1String("#E91E63")},
    {QLatin1String("brown"), QLatin1String("#5D4037")},
    {QLatin1String("turquoise"), QLatin1String("#00796B")},
    {QLatin1String("gold"), QLatin1String("#FBC02D")},
    {QLatin1String("mustard"), QLatin1String("#F9A825")},
}};

// The check mark on a marked background swatch (all of them are light).
inline constexpr QRgb darkInk = 0xFF2D3436;
// Ink on a swatch (its sample letter or check mark): black above this relative luminance, white at or below it.
inline constexpr double lightSwatchLuminance = 0.5;

}  // namespace tovaka::tile_palette_colors
