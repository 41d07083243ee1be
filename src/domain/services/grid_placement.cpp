/*
 * Implements the occupancy planner: a row-major boolean matrix of taken cells, helpers to build,
 * query and mark it, and two planners that turn a move or a resize into a PlacementPlan of new
 * top-left cells. Each planner marks the cells of tiles that stay, places the moving tile or
 * group, then finds room for the tiles in the way. The group planner does this with
 * DisplacementSearch, a bounded backtracking search that writes into the matrix and plan it is
 * handed. PlacementPlan keeps one entry per id in insertion order, maintained by linear scans.
 */
#include "domain/services/grid_placement.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "domain/entities/entity_limits.h"

namespace tovaka {

// A linear scan. The returned pointer points into the plan's own vector, so a later set or remove
// may invalidate it.
const GridCell* PlacementPlan::find(const QString& id) const {
    for (const Entry& entry : entries_)
        if (entry.first == id) return &entry.second;
    return nullptr;
}

// Updating in place keeps at most one entry per id, and that entry keeps its original position.
void PlacementPlan::set(const QString& id, GridCell cell) {
    for (Entry& entry : entries_) {
        if (entry.first == id) {
            entry.second = cell;
            return;
        }
    }
    entries_.emplace_back(id, cell);
}

void PlacementPlan::remove(const QString& id) {
    // Removes every entry with the id; an id not in the plan leaves the plan unchanged.
    std::erase_if(entries_, [&id](const Entry& entry) { return entry.first == id; });
}

Occupancy GridPlacement::emptyOccupancy(int columns, int rows) {
    // Negative sizes give an empty matrix. The outer vector holds rows, so the matrix is indexed
    // [row][column].
    return Occupancy(std::size_t(std::max(rows, 0)), std::vector<bool>(std::size_t(std::max(columns, 0)), false));
}

GridRect GridPlacement::clampedRect(const TileEntity& tile, int columns, int rows) {
    // Only the spans are clamped, to at least 1 and at most the grid size (still 1 for a zero-size
    // grid). A span of 5 on a 4-column grid becomes 4.
    return {entity_limits::storedGridNumber(tile.gridColumn), entity_limits::storedGridNumber(tile.gridRow),
            std::clamp(tile.gridColumnSpan, 1, std::max(columns, 1)),
            std::clamp(tile.gridRowSpan, 1, std::max(rows, 1))};
}

// A tile far off the grid stays off it, but within ±2^20 cells, so no sum of a cell and a span can overflow.
GridRect GridPlacement::storedRect(const TileEntity& tile) {
    return {entity_limits::storedGridNumber(tile.gridColumn), entity_limits::storedGridNumber(tile.gridRow),
            entity_limits::storedGridNumber(tile.gridColumnSpan), entity_limits::storedGridNumber(tile.gridRowSpan)};
}

bool GridPlacement::intersects(const GridRect& a, const GridRect& b) {
    // Both axes use half-open ranges, so rectangles that only share an edge do not intersect:
    // columns 0–1 and 2–3 return false.
    return a.column < b.column + b.columnSpan && b.column < a.column + a.columnSpan && a.row < b.row + b.rowSpan &&
           b.row < a.row + a.rowSpan;
}

Occupancy GridPlacement::buildOccupancy(const std::vector<TileEntity>& tiles) {
    // Always uses the largest board, so the matrix covers any board size; callers pass their
    // smaller columns × rows to the counting functions.
    Occupancy occupancy = emptyOccupancy(maxColumns, maxRows);
    for (const TileEntity& tile : tiles) markCells(occupancy, clampedRect(tile, maxColumns, maxRows));
    return occupancy;
}

std::vector<GridCell> GridPlacement::freeCellsInReadingOrder(const Occupancy& occupancy, int columns, int rows,
                                                             int limit) {
    std::vector<GridCell> cells;
    // The loop bounds are clamped to the matrix, so a columns × rows larger than the matrix cannot
    // index out of range.
    const int height = std::min(rows, int(occupancy.size()));
    for (int r = 0; r < height; ++r) {
        const int width = std::min(columns, int(occupancy[std::size_t(r)].size()));
        for (int c = 0; c < width; ++c) {
            if (occupancy[std::size_t(r)][std::size_t(c)]) continue;
            cells.push_back({c, r});
            // The check comes after the push, so a limit of 0 or less still returns one cell.
            if (int(cells.size()) >= limit) return cells;
        }
    }
    return cells;
}

int GridPlacement::freeCellCount(const Occupancy& occupancy, int columns, int rows) {
    int count = 0;
    // Uses the same bounds as freeCellsInReadingOrder, so the count matches the cells that
    // function can return.
    const int height = std::min(rows, int(occupancy.size()));
    for (int r = 0; r < height; ++r) {
        const int width = std::min(columns, int(occupancy[std::size_t(r)].size()));
        for (int c = 0; c < width; ++c)
            if (!occupancy[std::size_t(r)][std::size_t(c)]) ++count;
    }
    return count;
}

GridCell GridPlacement::clampToBounds(int column, int row, int columnSpan, int rowSpan, int columns, int rows) {
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    // A span wider than the grid makes columns - columnSpan negative, and the clamp raises it to
    // 0. For example, with 6 columns, span 2 and column 9, the result is column 4.
    const int highestColumn = std::clamp(columns - columnSpan, 0, columns);
    const int highestRow = std::clamp(rows - rowSpan, 0, rows);
    return {std::clamp(column, 0, highestColumn), std::clamp(row, 0, highestRow)};
}

bool GridPlacement::cellsFree(const Occupancy& occupancy, const GridRect& rect) {
    const int height = int(occupancy.size());
    // The width is read from the first row; emptyOccupancy makes all rows the same length.
    const int width = height > 0 ? int(occupancy.front().size()) : 0;
    if (rect.column < 0 || rect.row < 0) return false;
    // Bounds are checked before any indexing, so a rectangle reaching outside the grid is reported
    // as not free.
    if (rect.column + rect.columnSpan > width || rect.row + rect.rowSpan > height) return false;
    for (int r = rect.row; r < rect.row + rect.rowSpan; ++r)
        for (int c = rect.column; c < rect.column + rect.columnSpan; ++c)
            if (occupancy[std::size_t(r)][std::size_t(c)]) return false;
    return true;
}

void GridPlacement::markCells(Occupancy& occupancy, const GridRect& rect) {
    // Both loops start at 0 and stop at the matrix edge, so a rectangle that lies partly or wholly
    // outside marks only its inside cells.
    for (int r = std::max(rect.row, 0); r < rect.row + rect.rowSpan && r < int(occupancy.size()); ++r) {
        std::vector<bool>& line = occupancy[std::size_t(r)];
        for (int c = std::max(rect.column, 0); c < rect.column + rect.columnSpan && c < int(line.size()); ++c)
            line[std::size_t(c)] = true;
    }
}

namespace {

// Has no bounds check. It is called only on rectangles that cellsFree has just accepted, and
// setting taken to false undoes exactly that marking.
void setCells(Occupancy& occupancy, const GridRect& rect, bool taken) {
    for (int r = rect.row; r < rect.row + rect.rowSpan; ++r)
        for (int c = rect.column; c < rect.column + rect.columnSpan; ++c)
            occupancy[std::size_t(r)][std::size_t(c)] = taken;
}

// Places the displaced tiles one after another, backtracking when a later one finds no room. The counter bounds
// the whole search: once it passes the limit every attempt fails and the search unwinds.
class DisplacementSearch {
public:
    // Holds references to the caller's list, matrix and plan, which must outlive the search;
    // placements are written straight into them.
    DisplacementSearch(const std::vector<const TileEntity*>& displaced, Occupancy& staying, PlacementPlan& plan,
                       int columns, int rows, int dx, int dy)
        : displaced_(displaced), staying_(staying), plan_(plan), columns_(columns), rows_(rows), dx_(dx), dy_(dy) {
        // A tile's candidates depend only on the tile and the move: ranked once, tried many times.
        candidates_.reserve(displaced.size());
        for (const TileEntity* tile : displaced) candidates_.push_back(candidatesFor(*tile));
    }

    // A depth-first search. The tile at index takes its first free candidate and the remaining
    // tiles are tried from there. On failure, its cells are cleared and its plan entry removed
    // before the next candidate, so a false return leaves the matrix and plan as they were.
    bool place(std::size_t index) {
        if (index == displaced_.size()) return true;
        // Counts every call across the whole search. Once the count passes maxSearchSteps, each
        // further call fails, which unwinds every level.
        if (++steps_ > GridPlacement::maxSearchSteps) return false;
        const TileEntity& tile = *displaced_[index];
        for (const GridCell& cell : candidates_[index]) {
            // Uses stored spans, as candidatesFor does, so each candidate already lies inside the
            // grid.
            const GridRect rect{cell.column, cell.row, tile.gridColumnSpan, tile.gridRowSpan};
            if (!GridPlacement::cellsFree(staying_, rect)) continue;
            setCells(staying_, rect, true);
            plan_.set(tile.id, cell);
            if (place(index + 1)) return true;
            setCells(staying_, rect, false);
            plan_.remove(tile.id);
        }
        return false;
    }

private:
    // Every top-left cell that keeps the tile inside the grid: the spot it would take by trading places with the
    // moving group first, then by distance from where it stands. Equal ranks keep reading order.
    std::vector<GridCell> candidatesFor(const TileEntity& tile) const {
        // This is the cell reached by moving opposite to the group, into space the group vacated.
        // With dx = 2, a tile at (4, 0) mirrors to (2, 0).
        const GridCell mirrored{tile.gridColumn - dx_, tile.gridRow - dy_};
        std::vector<std::pair<int, GridCell>> ranked;
        for (int r = 0; r <= rows_ - tile.gridRowSpan; ++r) {
            for (int c = 0; c <= columns_ - tile.gridColumnSpan; ++c) {
                const GridCell cell{c, r};
                // The mirrored cell ranks -1, ahead of all others; every other cell ranks by
                // Manhattan distance. The tile's own cell ranks 0, but cellsFree rejects it
                // because the moved group now covers it.
                const int rank = cell == mirrored ? -1 : std::abs(c - tile.gridColumn) + std::abs(r - tile.gridRow);
                ranked.emplace_back(rank, cell);
            }
        }
        // The sort is stable, so cells of equal rank stay in row-then-column order.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<GridCell> cells;
        cells.reserve(ranked.size());
        for (const auto& entry : ranked) cells.push_back(entry.second);
        return cells;
    }

    const std::vector<const TileEntity*>& displaced_;
    Occupancy& staying_;
    PlacementPlan& plan_;
    int columns_;
    int rows_;
    int dx_;
    int dy_;
    // Holds one ranked list per displaced tile, at the same index as in displaced_.
    std::vector<std::vector<GridCell>> candidates_;
    int steps_ = 0;
};

}  // namespace

std::optional<PlacementPlan> GridPlacement::computeGroupMovePlan(const std::vector<TileEntity>& tiles, int columns,
                                                                 int rows, const QSet<QString>& selectedIds,
                                                                 const QString& anchorId, int targetColumn,
                                                                 int targetRow) {
    // A grid with no columns or no rows has no room for anything.
    if (columns <= 0 || rows <= 0) return std::nullopt;

    std::vector<const TileEntity*> selected;
    const TileEntity* anchor = nullptr;
    for (const TileEntity& tile : tiles) {
        if (!selectedIds.contains(tile.id)) continue;
        selected.push_back(&tile);
        if (!anchor && tile.id == anchorId) anchor = &tile;
    }
    // Fails when the anchor is not selected, or when the number of matching tiles differs from the
    // number of selected ids, for example when an id has no tile.
    if (!anchor || int(selected.size()) != int(selectedIds.size())) return std::nullopt;

    int lowestDx = std::numeric_limits<int>::min();
    int highestDx = std::numeric_limits<int>::max();
    int lowestDy = std::numeric_limits<int>::min();
    int highestDy = std::numeric_limits<int>::max();
    // For example, on 8 columns, members at column 2 (span 1) and column 5 (span 2) give dx in -2
    // … 1.
    for (const TileEntity* tile : selected) {
        lowestDx = std::max(lowestDx, -tile->gridColumn);
        highestDx = std::min(highestDx, columns - tile->gridColumn - tile->gridColumnSpan);
        lowestDy = std::max(lowestDy, -tile->gridRow);
        highestDy = std::min(highestDy, rows - tile->gridRow - tile->gridRowSpan);
    }
    // A member too large for the grid leaves no valid offset.
    if (highestDx < lowestDx || highestDy < lowestDy) return std::nullopt;

    // The wanted offset is clamped into range, so dragging past an edge stops the group at the
    // edge instead of failing.
    const int dx = std::clamp(targetColumn - anchor->gridColumn, lowestDx, highestDx);
    const int dy = std::clamp(targetRow - anchor->gridRow, lowestDy, highestDy);
    // A clamped offset of zero means nothing moves, so the plan is empty.
    if (dx == 0 && dy == 0) return PlacementPlan{};

    PlacementPlan plan;
    Occupancy moved = emptyOccupancy(columns, rows);
    std::vector<GridRect> movedRects;
    // Uses stored spans. If two members would land on the same cell, the move is impossible.
    for (const TileEntity* tile : selected) {
        const GridRect rect{tile->gridColumn + dx, tile->gridRow + dy, tile->gridColumnSpan, tile->gridRowSpan};
        if (!cellsFree(moved, rect)) return std::nullopt;
        markCells(moved, rect);
        movedRects.push_back(rect);
        plan.set(tile->id, {rect.column, rect.row});
    }

    Occupancy staying = emptyOccupancy(columns, rows);
    std::vector<const TileEntity*> displaced;
    for (const TileEntity& tile : tiles) {
        if (selectedIds.contains(tile.id)) continue;
        // Uses the stored rectangle rather than the clamped one, so any staying tile that reaches
        // outside the grid makes the whole move fail.
        const GridRect rect = storedRect(tile);
        if (rect.column < 0 || rect.row < 0 || rect.column + rect.columnSpan > columns ||
            rect.row + rect.rowSpan > rows)
            return std::nullopt;
        // A tile that shares any cell with the moved group is displaced; the others stay and are
        // marked. The group's old cells stay free, and the mirrored candidates aim at those cells.
        if (cellsFree(moved, rect))
            markCells(staying, rect);
        else
            displaced.push_back(&tile);
    }
    // The moved rectangles are marked after the staying tiles, so displaced tiles are searched
    // around both.
    for (const GridRect& rect : movedRects) markCells(staying, rect);

    // Orders displaced tiles by largest area first, then by the reading order of where they stand.
    // Bigger tiles are placed while the most room remains.
    std::stable_sort(displaced.begin(), displaced.end(), [](const TileEntity* a, const TileEntity* b) {
        const int areaA = a->gridColumnSpan * a->gridRowSpan;
        const int areaB = b->gridColumnSpan * b->gridRowSpan;
        if (areaA != areaB) return areaA > areaB;
        if (a->gridRow != b->gridRow) return a->gridRow < b->gridRow;
        return a->gridColumn < b->gridColumn;
    });

    DisplacementSearch search(displaced, staying, plan, columns, rows, dx, dy);
    // Returns none when no arrangement is found within maxSearchSteps.
    if (!search.place(0)) return std::nullopt;
    return plan;
}

std::optional<PlacementPlan> GridPlacement::computeResizePlan(const std::vector<TileEntity>& tiles, int columns,
                                                              int rows, const QString& tileId, const GridRect& rect) {
    // A zero or negative size is raised to 1, so the matrix and the clamped spans are never empty.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    QSet<QString> overlappedSet;
    std::vector<QString> overlapped;
    for (const TileEntity& tile : tiles) {
        // The set skips repeated ids, so an id listed twice is planned once.
        if (tile.id == tileId || overlappedSet.contains(tile.id)) continue;
        // The new rectangle is used as given, while the other tiles are clamped to the grid.
        if (!intersects(rect, clampedRect(tile, columns, rows))) continue;
        overlappedSet.insert(tile.id);
        overlapped.push_back(tile.id);
    }

    PlacementPlan plan;
    plan.set(tileId, {rect.column, rect.row});
    // When nothing is overlapped, the plan holds only the resized tile.
    if (overlapped.empty()) return plan;

    Occupancy occupancy = emptyOccupancy(columns, rows);
    for (const TileEntity& tile : tiles) {
        if (tile.id == tileId || overlappedSet.contains(tile.id)) continue;
        markCells(occupancy, clampedRect(tile, columns, rows));
    }
    // The resized tile's new cells are taken as well, so no overlapped tile lands on them.
    markCells(occupancy, rect);

    for (const QString& id : overlapped) {
        // The id came from this same list, so the lookup finds the first tile with it.
        const auto it = std::find_if(tiles.begin(), tiles.end(), [&id](const TileEntity& t) { return t.id == id; });
        const GridRect own = clampedRect(*it, columns, rows);
        std::optional<GridCell> spot;
        // The outer loop runs over columns and the inner loop over rows, so each column is
        // searched top to bottom before the next; this differs from the reading order used
        // elsewhere.
        for (int c = 0; c <= columns - own.columnSpan && !spot; ++c) {
            for (int r = 0; r <= rows - own.rowSpan; ++r) {
                if (cellsFree(occupancy, {c, r, own.columnSpan, own.rowSpan})) {
                    spot = GridCell{c, r};
                    break;
                }
            }
        }
        // If any overlapped tile finds no room, the resize is impossible.
        if (!spot) return std::nullopt;
        plan.set(id, *spot);
        markCells(occupancy, {spot->column, spot->row, own.columnSpan, own.rowSpan});
    }
    return plan;
}

}  // namespace tovaka
