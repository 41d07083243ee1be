/*
 * Turns a tile's stored play-mode strings into how its animated pictogram plays in a given place.
 * On a grid only "loop" loops and any other value plays once, the reading line adds "static" for a
 * still picture, and the still context never animates.
 */
#include "presentation/widgets/tile_animation_playback.h"

#include "domain/entities/tile_entity.h"

namespace tovaka {

TileAnimationPlayback resolveTileAnimationPlayback(const TileEntity& tile, TileAnimationContext context) {
    switch (context) {
        case TileAnimationContext::boardCell:
            return tile.animationPlayMode == QLatin1String("loop") ? TileAnimationPlayback::loop
                                                                   : TileAnimationPlayback::playOnce;
        case TileAnimationContext::readingLine:
            if (tile.animationLineMode == QLatin1String("loop")) return TileAnimationPlayback::loop;
            if (tile.animationLineMode == QLatin1String("static")) return TileAnimationPlayback::still;
            // Any value other than the two above plays once.
            return TileAnimationPlayback::playOnce;
        case TileAnimationContext::still:
            break;
    }
    return TileAnimationPlayback::still;
}

}  // namespace tovaka
