#pragma once

#include "core/theme/category_color_set.h"
#include "core/theme/category_colors.h"
#include "core/theme/resolved_tile_colors.h"
#include "domain/entities/tile_entity.h"

namespace tovaka {

// Turns a tile and the display modes into its colours. Precedence: high contrast and adult mode, then the tile's
// own colours, then the user's category override, then the default category set.
class TileColorResolver {
public:
    explicit TileColorResolver(const CategoryColors& categoryColors);

    // The category set of the tile: a core-pack tile without its own background uses functionWord. High contrast
    // takes HighContrastColors, else the (overridden) CategoryColors.
    CategoryColorSet categoryColorsFor(const TileEntity& tile, bool highContrast = false) const;
    ResolvedTileColors resolve(const TileEntity& tile, bool adultMode = false, bool highContrast = false) const;

private:
    const CategoryColors& categoryColors_;
};

}  // namespace tovaka
