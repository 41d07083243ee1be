#pragma once

#include <optional>

#include "domain/repositories/tile_repository.h"

namespace tovaka {

// The dynamic row band: its tiles (numbered into row 0, columns 0 … n−1), whether it shows, and the rows of the
// board it was filled for (none: the grid uses its own rows).
struct DynamicRowState {
    TileList tiles;
    bool visible = false;
    std::optional<int> bandRows;

    // Keeps bandRows.
    DynamicRowState copyWith(std::optional<TileList> newTiles, std::optional<bool> newVisible = std::nullopt) const;
};

}  // namespace tovaka
