#pragma once

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "domain/services/grid_placement.h"

namespace tovaka {

// The edit grid's own placement rules on top of GridPlacement: where a dragged tile or group lands, which tiles a
// single tile pushes aside, and the repair of boards whose tiles all sit in the first cell. Pure functions over
// the grid tiles (no dynamic-row tiles) in the board's order.
namespace edit_grid_plans {

// The first tile, in list order, whose rectangle (spans clamped to the grid) covers the cell.
const TileEntity* tileAtCell(const std::vector<TileEntity>& tiles, int columns, int rows, GridCell cell);

// Where the grabbed tile's top-left cell lands for a drop at `cell`. A single tile (fewer than two ids in the
// group) stays inside the grid with its clamped spans; a group keeps its shape and stops at the grid's edge.
GridCell clampedDrop(const std::vector<TileEntity>& tiles, int columns, int rows, const QSet<QString>& groupIds,
                     const TileEntity& grabbed, GridCell cell);

// A single tile moved to `cell`: the tiles it covers first try its old cell (the two swap), else the first free
// spot in reading order. Empty when the tile is already there; none when a covered tile finds no room.
std::optional<PlacementPlan> singleTileDropPlan(const std::vector<TileEntity>& tiles, int columns, int rows,
                                                const TileEntity& grabbed, GridCell cell);

// The plan of a drop: the group planner for two or more ids, else the single-tile plan.
std::optional<PlacementPlan> dropPlan(const std::vector<TileEntity>& tiles, int columns, int rows,
                                      const QSet<QString>& groupIds, const TileEntity& grabbed, GridCell cell);

// True when the plan moves at least one tile away from where it stands.
bool movesAnything(const std::vector<TileEntity>& tiles, const PlacementPlan& plan);

// Boards from an older layout keep every tile at (0, 0). With two or more tiles all there, the tiles in reading
// order at the first free spot each (a tile without room keeps (0, 0)); none when the board does not need it.
std::optional<std::vector<TileEntity>> legacyRepair(const std::vector<TileEntity>& tiles, int columns, int rows);

}  // namespace edit_grid_plans

}  // namespace tovaka
