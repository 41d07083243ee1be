/*
 * Plans edit-grid drops, and repairs old-layout boards, as pure functions over a tile list,
 * building on GridPlacement's occupancy matrix and clamped rectangles. dropPlan chooses between
 * GridPlacement's group planner and singleTileDropPlan. singleTileDropPlan uses tileAtCell to find
 * the tiles under the new rectangle, then finds each of them a new spot. clampedDrop predicts the
 * landing cell with the same clamping the planners use, and movesAnything tells whether a returned
 * plan changes any tile. legacyRepair spreads out tiles that all sit at (0, 0).
 */
#include "domain/services/edit_grid_plans.h"

#include <algorithm>
#include <limits>

namespace tovaka::edit_grid_plans {

// Cells are tested against each tile's clamped rectangle, so a tile stored with a span wider than
// the grid covers cells only up to the grid's edge. Where tiles overlap, the earliest in the list
// wins.
const TileEntity* tileAtCell(const std::vector<TileEntity>& tiles, int columns, int rows, GridCell cell) {
    for (const TileEntity& tile : tiles) {
        const GridRect rect = GridPlacement::clampedRect(tile, columns, rows);
        if (cell.column >= rect.column && cell.column < rect.column + rect.columnSpan && cell.row >= rect.row &&
            cell.row < rect.row + rect.rowSpan)
            return &tile;
    }
    return nullptr;
}

GridCell clampedDrop(const std::vector<TileEntity>& tiles, int columns, int rows, const QSet<QString>& groupIds,
                     const TileEntity& grabbed, GridCell cell) {
    // An empty or one-id group takes the single-tile path. With 6 columns and a span of 2, a drop
    // at column 5 gives clamp(5, 0, 4) = 4. A span wider than the grid gives an upper bound of 0.
    if (groupIds.size() < 2) {
        const GridRect own = GridPlacement::clampedRect(grabbed, columns, rows);
        return {std::clamp(cell.column, 0, std::max(columns - own.columnSpan, 0)),
                std::clamp(cell.row, 0, std::max(rows - own.rowSpan, 0))};
    }
    // Each member narrows the allowed offset so that it stays in the grid. On 8 columns, a member
    // at column 2 allows dx down to -2, and a member at column 5 with span 2 allows dx up to 1.
    int lowestDx = std::numeric_limits<int>::min();
    int highestDx = std::numeric_limits<int>::max();
    int lowestDy = std::numeric_limits<int>::min();
    int highestDy = std::numeric_limits<int>::max();
    for (const TileEntity& tile : tiles) {
        if (!groupIds.contains(tile.id)) continue;
        lowestDx = std::max(lowestDx, -tile.gridColumn);
        highestDx = std::min(highestDx, columns - tile.gridColumn - tile.gridColumnSpan);
        lowestDy = std::max(lowestDy, -tile.gridRow);
        highestDy = std::min(highestDy, rows - tile.gridRow - tile.gridRowSpan);
    }
    // A group that cannot move at all (it does not fit) stays put; the planner refuses it.
    const int dx = highestDx < lowestDx ? 0 : std::clamp(cell.column - grabbed.gridColumn, lowestDx, highestDx);
    const int dy = highestDy < lowestDy ? 0 : std::clamp(cell.row - grabbed.gridRow, lowestDy, highestDy);
    // The result is the grabbed tile's stored cell plus the clamped offset, so the group keeps its
    // shape.
    return {grabbed.gridColumn + dx, grabbed.gridRow + dy};
}

std::optional<PlacementPlan> singleTileDropPlan(const std::vector<TileEntity>& tiles, int columns, int rows,
                                                const TileEntity& grabbed, GridCell cell) {
    const GridRect own = GridPlacement::clampedRect(grabbed, columns, rows);
    // This is the same clamp as clampedDrop's single-tile path, so the landing cell shown during
    // the drag matches the plan.
    const GridCell target{std::clamp(cell.column, 0, std::max(columns - own.columnSpan, 0)),
                          std::clamp(cell.row, 0, std::max(rows - own.rowSpan, 0))};
    // A drop back onto the tile's own cell gives an empty plan, meaning nothing moves.
    if (target == GridCell{grabbed.gridColumn, grabbed.gridRow}) return PlacementPlan{};

    std::vector<const TileEntity*> overlapped;
    // Every cell of the target rectangle is checked, top row first. A tile covering several of
    // these cells is listed once, in the order it is first met.
    for (int r = target.row; r < target.row + own.rowSpan; ++r) {
        for (int c = target.column; c < target.column + own.columnSpan; ++c) {
            const TileEntity* covering = tileAtCell(tiles, columns, rows, {c, r});
            // The grabbed tile is skipped, so a drop that overlaps its own old cells displaces
            // nothing.
            if (!covering || covering->id == grabbed.id) continue;
            if (std::find(overlapped.begin(), overlapped.end(), covering) == overlapped.end())
                overlapped.push_back(covering);
        }
    }

    PlacementPlan plan;
    plan.set(grabbed.id, target);
    // The matrix holds every staying tile plus the grabbed tile at its target. The overlapped
    // tiles are left out, so their old cells count as free when they are re-placed.
    Occupancy occupancy = GridPlacement::emptyOccupancy(columns, rows);
    for (const TileEntity& tile : tiles) {
        if (tile.id == grabbed.id) continue;
        if (std::find(overlapped.begin(), overlapped.end(), &tile) != overlapped.end()) continue;
        GridPlacement::markCells(occupancy, GridPlacement::clampedRect(tile, columns, rows));
    }
    GridPlacement::markCells(occupancy, {target.column, target.row, own.columnSpan, own.rowSpan});

    for (const TileEntity* tile : overlapped) {
        const GridRect rect = GridPlacement::clampedRect(*tile, columns, rows);
        std::optional<GridCell> spot;
        // The first choice is the cell the grabbed tile left. A tile of the same size therefore
        // simply trades places with it.
        const GridRect swapped{grabbed.gridColumn, grabbed.gridRow, rect.columnSpan, rect.rowSpan};
        if (grabbed.gridColumn + rect.columnSpan <= columns && grabbed.gridRow + rect.rowSpan <= rows &&
            GridPlacement::cellsFree(occupancy, swapped)) {
            spot = GridCell{grabbed.gridColumn, grabbed.gridRow};
        } else {
            // Otherwise the tile takes the first free top-left cell in reading order.
            for (int r = 0; r <= rows - rect.rowSpan && !spot; ++r) {
                for (int c = 0; c <= columns - rect.columnSpan; ++c) {
                    if (GridPlacement::cellsFree(occupancy, {c, r, rect.columnSpan, rect.rowSpan})) {
                        spot = GridCell{c, r};
                        break;
                    }
                }
            }
        }
        // If any overlapped tile finds no room, the whole drop is refused.
        if (!spot) return std::nullopt;
        plan.set(tile->id, *spot);
        // The spot is marked at once, so later overlapped tiles cannot take the same cells.
        GridPlacement::markCells(occupancy, {spot->column, spot->row, rect.columnSpan, rect.rowSpan});
    }
    return plan;
}

std::optional<PlacementPlan> dropPlan(const std::vector<TileEntity>& tiles, int columns, int rows,
                                      const QSet<QString>& groupIds, const TileEntity& grabbed, GridCell cell) {
    // With two or more ids, the grabbed tile is the anchor passed to computeGroupMovePlan.
    if (groupIds.size() > 1)
        return GridPlacement::computeGroupMovePlan(tiles, columns, rows, groupIds, grabbed.id, cell.column, cell.row);
    return singleTileDropPlan(tiles, columns, rows, grabbed, cell);
}

bool movesAnything(const std::vector<TileEntity>& tiles, const PlacementPlan& plan) {
    // An entry for an id not in the list, or one pointing where the tile already stands, does not
    // count as a move.
    for (const auto& [id, cell] : plan.entries()) {
        const auto it = std::find_if(tiles.begin(), tiles.end(), [&id](const TileEntity& t) { return t.id == id; });
        if (it != tiles.end() && (it->gridColumn != cell.column || it->gridRow != cell.row)) return true;
    }
    return false;
}

std::optional<std::vector<TileEntity>> legacyRepair(const std::vector<TileEntity>& tiles, int columns, int rows) {
    // With fewer than two tiles, or any tile away from (0, 0), the board is already laid out and
    // is left alone.
    if (tiles.size() < 2) return std::nullopt;
    for (const TileEntity& tile : tiles)
        if (tile.gridColumn != 0 || tile.gridRow != 0) return std::nullopt;

    Occupancy occupancy = GridPlacement::emptyOccupancy(columns, rows);
    std::vector<TileEntity> placed;
    placed.reserve(tiles.size());
    // Tiles are placed in list order, each at the first free spot in reading order for its clamped
    // spans. For example, on 4 columns a 1×1, a 2×1 and a 1×1 land at (0,0), (1,0) and (3,0).
    for (const TileEntity& tile : tiles) {
        const GridRect rect = GridPlacement::clampedRect(tile, columns, rows);
        std::optional<GridCell> spot;
        for (int r = 0; r <= rows - rect.rowSpan && !spot; ++r) {
            for (int c = 0; c <= columns - rect.columnSpan; ++c) {
                if (GridPlacement::cellsFree(occupancy, {c, r, rect.columnSpan, rect.rowSpan})) {
                    spot = GridCell{c, r};
                    break;
                }
            }
        }
        // A tile that fits nowhere keeps its stored cell and marks nothing.
        if (!spot) {
            placed.push_back(tile);
            continue;
        }
        GridPlacement::markCells(occupancy, {spot->column, spot->row, rect.columnSpan, rect.rowSpan});
        // Only the cell changes; the spans stay as stored.
        placed.push_back(tile.copyWith({.gridColumn = spot->column, .gridRow = spot->row}));
    }
    return placed;
}

}  // namespace tovaka::edit_grid_plans
