/*
 * Builds a changed copy of the band state: only the given tiles or visibility replace the old
 * ones.
 */
#include "presentation/board/dynamic_row_state.h"

#include <utility>

namespace tovaka {

DynamicRowState DynamicRowState::copyWith(std::optional<TileList> newTiles, std::optional<bool> newVisible) const {
    DynamicRowState next = *this;
    if (newTiles) next.tiles = std::move(*newTiles);
    if (newVisible) next.visible = *newVisible;
    return next;
}

}  // namespace tovaka
