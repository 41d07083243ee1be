/*
 * Works out one tile's background, text and border from the display modes, the tile's own hex
 * colours and the category set that categoryColorsFor picks.
 */
#include "core/theme/tile_color_resolver.h"

#include "core/theme/app_colors.h"
#include "core/theme/high_contrast_colors.h"

namespace tovaka {

namespace {

constexpr QRgb adultHighContrastBackground = 0xFF1A1A1A;
constexpr QRgb adultText = 0xFF2D3436;

}  // namespace

// Only a reference is kept, so the CategoryColors must outlive the resolver.
TileColorResolver::TileColorResolver(const CategoryColors& categoryColors) : categoryColors_(categoryColors) {}

CategoryColorSet TileColorResolver::categoryColorsFor(const TileEntity& tile, bool highContrast) const {
    // Core words share one neutral look unless the user coloured the tile.
    const WordCategory category =
        tile.isCorePack && !tile.backgroundColor ? WordCategory::functionWord : tile.wordCategory;
    return highContrast ? HighContrastColors::forCategory(category) : categoryColors_.forCategory(category);
}

ResolvedTileColors TileColorResolver::resolve(const TileEntity& tile, bool adultMode, bool highContrast) const {
    const CategoryColorSet set = categoryColorsFor(tile, highContrast);
    // Adult high contrast gives white text on a near-black fill, with the category's high-contrast
    // background as the border.
    if (highContrast && adultMode)
        return {QColor::fromRgba(adultHighContrastBackground), QColor(Qt::white), set.background};
    if (highContrast) return {set.background, set.text, set.border};

    const QColor background = tile.backgroundColor ? colorFromHex(*tile.backgroundColor) : set.background;
    // Adult mode draws a white fill with dark text; the background the tile would have had becomes
    // the border, and its own text and border colours are ignored.
    if (adultMode) return {QColor(Qt::white), QColor::fromRgba(adultText), background};

    return {background, tile.textColor ? colorFromHex(*tile.textColor) : set.text,
            tile.borderColor ? colorFromHex(*tile.borderColor) : set.border};
}

}  // namespace tovaka
