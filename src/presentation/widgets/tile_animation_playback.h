#pragma once

namespace tovaka {

struct TileEntity;

// Where a tile picture is shown, which decides how an animated pictogram plays.
enum class TileAnimationContext {
    boardCell,    // a tile on a grid
    readingLine,  // a chip of the reading line
    still,        // anywhere that never animates
};

enum class TileAnimationPlayback { loop, playOnce, still };

// From the tile's animationPlayMode ("onTap" by default, or "loop") on a grid and its animationLineMode
// ("onActivate" by default, "loop" or "static") in the reading line.
TileAnimationPlayback resolveTileAnimationPlayback(const TileEntity& tile, TileAnimationContext context);

}  // namespace tovaka
