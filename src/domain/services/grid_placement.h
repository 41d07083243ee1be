#pragma once

#include <QSet>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "domain/entities/tile_entity.h"

namespace tovaka {

// A grid cell, counted from 0 at the board's start edge and top.
struct GridCell {
    int column = 0;
    int row = 0;

    bool operator==(const GridCell&) const = default;
};

// A rectangle of cells: the top-left cell and the spans.
struct GridRect {
    int column = 0;
    int row = 0;
    int columnSpan = 1;
    int rowSpan = 1;

    bool operator==(const GridRect&) const = default;
};

// Which cells are taken, as a list of rows, each a list of cells by column.
using Occupancy = std::vector<std::vector<bool>>;

// Where tiles go: tile id to new top-left cell, in insertion order. Only the tiles that move are in it (and, for a
// resize, the resized tile); a tile that is not in it stays where it is.
class PlacementPlan {
public:
    using Entry = std::pair<QString, GridCell>;

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    int size() const { return int(entries_.size()); }
    bool contains(const QString& id) const { return find(id) != nullptr; }
    const GridCell* find(const QString& id) const;
    // Replaces the cell of an id already in the plan, keeping its place; appends a new one.
    void set(const QString& id, GridCell cell);
    void remove(const QString& id);

    bool operator==(const PlacementPlan&) const = default;

private:
    std::vector<Entry> entries_;
};

// The editor's occupancy planner: where tiles may go on a grid of at most 16 columns and 8 rows. Pure functions;
// nothing is written. Where the order of the tiles decides a result, it is the order given.
class GridPlacement {
public:
    static constexpr int maxColumns = 16;
    static constexpr int maxRows = 8;
    // Placement attempts the displacement search may make before it gives up.
    static constexpr int maxSearchSteps = 10000;

    // 8 rows of 16 cells with every tile's rectangle marked (spans clamped to the largest board; cells outside
    // ignored). The tiles are not filtered.
    static Occupancy buildOccupancy(const std::vector<TileEntity>& tiles);
    // Free cells row by row, within columns × rows of the matrix; stops as soon as `limit` cells are found (so a
    // limit below 1 yields at most one).
    static std::vector<GridCell> freeCellsInReadingOrder(const Occupancy& occupancy, int columns, int rows, int limit);
    static int freeCellCount(const Occupancy& occupancy, int columns, int rows);
    // The nearest top-left cell that keeps the rectangle inside columns × rows; a span wider than the grid puts
    // the tile at 0. The spans are not changed.
    static GridCell clampToBounds(int column, int row, int columnSpan, int rowSpan, int columns, int rows);
    // False when the rectangle reaches outside the matrix or covers a taken cell.
    static bool cellsFree(const Occupancy& occupancy, const GridRect& rect);
    // Marks the rectangle's cells that lie inside the matrix.
    static void markCells(Occupancy& occupancy, const GridRect& rect);

    // The selected tiles move together by the offset that brings the anchor to the target, clamped so the whole
    // group stays inside the grid; tiles in their way are displaced by a bounded depth-first search that tries
    // each one's mirrored spot first, then the nearest cells. Empty: nothing moves. None: impossible.
    static std::optional<PlacementPlan> computeGroupMovePlan(const std::vector<TileEntity>& tiles, int columns,
                                                             int rows, const QSet<QString>& selectedIds,
                                                             const QString& anchorId, int targetColumn, int targetRow);
    // The tile takes the new rectangle; every tile it would overlap moves to the first free place, column by
    // column from the start edge, top to bottom within a column. The first entry is the resized tile.
    static std::optional<PlacementPlan> computeResizePlan(const std::vector<TileEntity>& tiles, int columns, int rows,
                                                          const QString& tileId, const GridRect& rect);

    // Helpers shared with the edit grid.
    static Occupancy emptyOccupancy(int columns, int rows);
    // The tile's rectangle with its spans clamped to 1 … columns and 1 … rows.
    static GridRect clampedRect(const TileEntity& tile, int columns, int rows);
    // The tile's rectangle with its stored spans.
    static GridRect storedRect(const TileEntity& tile);
    static bool intersects(const GridRect& a, const GridRect& b);
};

}  // namespace tovaka
