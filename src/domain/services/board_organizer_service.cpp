/*
 * Lays out a board's grid tiles by greedy placement over a per-cell occupancy grid. organize
 * splits off the dynamic-row tiles, then runs a grouped Attempt and, when that cannot place every
 * tile, an ungrouped one with fresh occupancy. Within an Attempt, anchored tiles mark their cells
 * first, and core tiles fill the core columns through a forward-only cursor. The remaining tiles,
 * core overflow included, go group by group: a group's first tile by first fit, the rest at the
 * free spot sharing the most border with that group. The status then comes from comparing
 * positions by id.
 */
#include "domain/services/board_organizer_service.h"

#include <QMultiHash>
#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "domain/entities/entity_limits.h"

namespace tovaka {

namespace {

struct Cell {
    int column = 0;
    int row = 0;
};

// Up, down, left and right as column and row offsets; diagonals never count as neighbours.
constexpr std::array<Cell, 4> kDirections{{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};

// The placement size: the spans clamped to the grid. The tile keeps its stored spans.
struct Size {
    int width = 1;
    int height = 1;
};

// A flag per cell of the grid. Cells outside the grid read as false and ignore writes.
class CellSet {
public:
    // Negative sizes become 0, giving an empty set in which every cell lies outside.
    CellSet(int columns, int rows)
        : columns_(std::max(columns, 0)),
          rows_(std::max(rows, 0)),
          flags_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), false) {}

    bool contains(int column, int row) const { return inside(column, row) && flags_[index(column, row)]; }

    void insert(int column, int row) {
        // A cell already set is not recorded again, so cells() lists each cell once, in insertion
        // order.
        if (!inside(column, row) || flags_[index(column, row)]) return;
        flags_[index(column, row)] = true;
        cells_.push_back({column, row});
    }

    // Every rectangle cell free; cells beyond the grid count as free.
    bool allFree(int column, int row, Size size) const {
        const auto [fromColumn, toColumn] = onGrid(column, size.width, columns_);
        const auto [fromRow, toRow] = onGrid(row, size.height, rows_);
        for (int c = fromColumn; c < toColumn; ++c) {
            for (int r = fromRow; r < toRow; ++r) {
                if (contains(c, r)) return false;
            }
        }
        return true;
    }

    // Only the part on the grid is visited: a stored tile may reach far beyond it.
    void insertRect(int column, int row, int width, int height) {
        const auto [fromColumn, toColumn] = onGrid(column, width, columns_);
        const auto [fromRow, toRow] = onGrid(row, height, rows_);
        for (int c = fromColumn; c < toColumn; ++c) {
            for (int r = fromRow; r < toRow; ++r) insert(c, r);
        }
    }

    const std::vector<Cell>& cells() const { return cells_; }
    bool empty() const { return cells_.empty(); }

private:
    bool inside(int column, int row) const { return column >= 0 && column < columns_ && row >= 0 && row < rows_; }
    // The cells [from, to) of `start` … `start + length` that lie within 0 … limit, summed without overflow.
    static std::pair<int, int> onGrid(int start, int length, int limit) {
        // Example: start -2, length 5, limit 4 gives from 0 and to 3; start 3, length INT_MAX
        // gives from 3 and to 4, because the sum is done in 64 bits.
        const qint64 from = std::clamp<qint64>(start, 0, limit);
        const qint64 to = std::clamp<qint64>(qint64(start) + std::max(length, 0), from, limit);
        return {int(from), int(to)};
    }
    std::size_t index(int column, int row) const {
        // Row-major: cell (2, 1) on a 4-column grid is flag 6.
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
    }

    int columns_;
    int rows_;
    std::vector<bool> flags_;
    std::vector<Cell> cells_;
};

// Rank of a category in the fixed order; every other category comes after these.
int fixedRank(WordCategory category) {
    switch (category) {
        case WordCategory::functionWord:
            return 0;
        case WordCategory::verb:
            return 1;
        case WordCategory::noun:
            return 2;
        case WordCategory::adjective:
            return 3;
        case WordCategory::person:
            return 4;
        case WordCategory::emotion:
            return 5;
        default:
            return 6;
    }
}

long long storedArea(const TileEntity& tile) {
    return static_cast<long long>(tile.gridColumnSpan) * static_cast<long long>(tile.gridRowSpan);
}

void sortByAreaDesc(std::vector<TileEntity>& tiles) {
    // Stable, so tiles of equal area keep their relative order: the category order when groups are
    // merged, the input order within a group.
    std::stable_sort(tiles.begin(), tiles.end(),
                     [](const TileEntity& a, const TileEntity& b) { return storedArea(a) > storedArea(b); });
}

TileEntity movedTo(const TileEntity& tile, int column, int row) {
    TileEntity moved = tile;
    moved.gridColumn = column;
    moved.gridRow = row;
    return moved;
}

// One layout attempt over the grid tiles of a board.
class Attempt {
public:
    // A zero or negative core count sets freeStart_ to 0, so free tiles may use every column.
    Attempt(int columns, int rows, int coreColumns, bool grouped)
        : columns_(columns),
          rows_(rows),
          coreColumns_(coreColumns),
          freeStart_(coreColumns > 0 ? coreColumns : 0),
          grouped_(grouped),
          occupied_(columns, rows) {}

    // Anchored tiles mark their cells before anything is placed, so core and free tiles route
    // around them, and they keep their stored positions. An Attempt is single-use: a failed run
    // leaves its marks in occupied_.
    std::optional<std::vector<TileEntity>> run(const std::vector<TileEntity>& tiles) {
        std::vector<TileEntity> core;
        std::vector<TileEntity> freeTiles;
        std::vector<TileEntity> result;
        for (const TileEntity& tile : tiles) {
            if (tile.isCorePack) {
                core.push_back(tile);
            } else if (tile.isAnchored) {
                occupied_.insertRect(tile.gridColumn, tile.gridRow, tile.gridColumnSpan, tile.gridRowSpan);
                result.push_back(tile);
            } else {
                freeTiles.push_back(tile);
            }
        }

        // Core tiles that miss the core columns join the free tiles and are placed outside those
        // columns like any other tile.
        std::vector<TileEntity> overflow = placeCore(core, result);
        freeTiles.insert(freeTiles.end(), overflow.begin(), overflow.end());

        std::vector<std::vector<TileEntity>> groups = categoryGroups(freeTiles);
        if (grouped_) {
            for (const std::vector<TileEntity>& group : groups) {
                if (!placeGroup(group, result)) return std::nullopt;
            }
        } else {
            std::vector<TileEntity> all;
            for (const std::vector<TileEntity>& group : groups) all.insert(all.end(), group.begin(), group.end());
            // Ungrouped, the groups are merged and sorted by area once, and placeGroup seeks no
            // adjacency, so every tile goes by first fit.
            sortByAreaDesc(all);
            if (!placeGroup(all, result)) return std::nullopt;
        }
        return result;
    }

private:
    Size placementSize(const TileEntity& tile) const {
        // Only reached when a tile is placed, so a board with no columns whose tiles are all
        // anchored or dynamic does not throw.
        if (columns_ < 1 || rows_ < 1) {
            throw std::invalid_argument("cannot place a tile on a board of " + std::to_string(columns_) +
                                        " columns and " + std::to_string(rows_) + " rows");
        }
        // Example: spans of 5 by 0 on a 4 by 3 grid are placed as 4 by 1.
        return {std::clamp(tile.gridColumnSpan, 1, columns_), std::clamp(tile.gridRowSpan, 1, rows_)};
    }

    void place(const TileEntity& tile, Cell origin, Size size, std::vector<TileEntity>& result) {
        occupied_.insertRect(origin.column, origin.row, size.width, size.height);
        result.push_back(movedTo(tile, origin.column, origin.row));
    }

    // Fills the core columns top to bottom, column by column, with one cursor that never moves back.
    // Gives the core tiles that did not fit.
    std::vector<TileEntity> placeCore(const std::vector<TileEntity>& core, std::vector<TileEntity>& result) {
        // With no core columns, every core tile is handed back as overflow.
        if (coreColumns_ <= 0 || core.empty()) return core;
        std::vector<TileEntity> overflow;
        Cell cursor;
        for (const TileEntity& tile : core) {
            const Size size = placementSize(tile);
            bool placed = false;
            // The cursor advances one row after each check, placed or not, and never returns, so a
            // gap left above it is not filled later. Once one tile runs the cursor past the core
            // columns, every later core tile overflows too.
            while (cursor.column < coreColumns_ && !placed) {
                // The tile must fit wholly inside the core columns and the grid, not merely on
                // free cells.
                if (cursor.row < rows_ && cursor.column + size.width <= coreColumns_ &&
                    cursor.row + size.height <= rows_ && occupied_.allFree(cursor.column, cursor.row, size)) {
                    place(tile, cursor, size, result);
                    placed = true;
                }
                if (++cursor.row >= rows_) {
                    cursor.row = 0;
                    ++cursor.column;
                }
            }
            if (!placed) overflow.push_back(tile);
        }
        return overflow;
    }

    // By category in the fixed order, then other categories by first appearance; largest first within a group.
    static std::vector<std::vector<TileEntity>> categoryGroups(const std::vector<TileEntity>& tiles) {
        std::vector<std::pair<WordCategory, std::vector<TileEntity>>> byCategory;
        for (const TileEntity& tile : tiles) {
            // The linear search keeps categories in order of first appearance, which the stable
            // sort below preserves among equal ranks.
            auto it = std::find_if(byCategory.begin(), byCategory.end(),
                                   [&tile](const auto& entry) { return entry.first == tile.wordCategory; });
            if (it == byCategory.end())
                byCategory.push_back({tile.wordCategory, {tile}});
            else
                it->second.push_back(tile);
        }
        std::stable_sort(byCategory.begin(), byCategory.end(),
                         [](const auto& a, const auto& b) { return fixedRank(a.first) < fixedRank(b.first); });
        std::vector<std::vector<TileEntity>> groups;
        for (auto& entry : byCategory) {
            sortByAreaDesc(entry.second);
            groups.push_back(std::move(entry.second));
        }
        return groups;
    }

    bool placeGroup(const std::vector<TileEntity>& group, std::vector<TileEntity>& result) {
        // covered holds only this group's cells, so later tiles look for a spot next to their own
        // category, not next to other groups.
        CellSet covered(columns_, rows_);
        for (const TileEntity& tile : group) {
            const Size size = placementSize(tile);
            std::optional<Cell> origin;
            // The group's first tile, and any tile with no free spot beside the group, falls back
            // to first fit; when neither finds room, the whole attempt fails.
            if (grouped_ && !covered.empty()) origin = bestAdjacentCell(size, covered);
            if (!origin) origin = firstFit(size);
            if (!origin) return false;
            place(tile, *origin, size, result);
            covered.insertRect(origin->column, origin->row, size.width, size.height);
        }
        return true;
    }

    // Column-major: a whole column top to bottom before the next one.
    std::optional<Cell> firstFit(Size size) const {
        // Origins stop where the tile still fits: with 6 columns and a width of 2, the columns
        // tried run from freeStart_ to 4.
        for (int column = freeStart_; column <= columns_ - size.width; ++column) {
            for (int row = 0; row <= rows_ - size.height; ++row) {
                if (occupied_.allFree(column, row, size)) return Cell{column, row};
            }
        }
        return std::nullopt;
    }

    // The free origin next to the group that shares the longest border with it; ties to the lowest column,
    // then the lowest row. Origins are unique, so the visiting order does not matter.
    std::optional<Cell> bestAdjacentCell(Size size, const CellSet& group) const {
        // tried keeps an origin from being scored twice, since neighbouring group cells share
        // neighbours.
        CellSet tried(columns_, rows_);
        std::optional<Cell> best;
        int bestScore = -1;
        for (const Cell& g : group.cells()) {
            for (const Cell& d : kDirections) {
                // Each neighbour n of a group cell is a cell the tile could cover; every origin
                // whose rectangle contains n is a candidate.
                const Cell n{g.column + d.column, g.row + d.row};
                if (n.column < freeStart_ || n.column >= columns_ || n.row < 0 || n.row >= rows_) continue;
                for (int k = 0; k < size.width; ++k) {
                    for (int j = 0; j < size.height; ++j) {
                        const Cell o{n.column - k, n.row - j};
                        // Origins past the left or top edge are skipped before being marked; those
                        // running over the right or bottom edge are marked as tried and then
                        // rejected.
                        if (o.column < freeStart_ || o.row < 0 || tried.contains(o.column, o.row)) continue;
                        tried.insert(o.column, o.row);
                        if (o.column + size.width > columns_ || o.row + size.height > rows_ ||
                            !occupied_.allFree(o.column, o.row, size))
                            continue;
                        const int score = sharedBorder(o, size, group);
                        // The first fitting candidate beats the starting score of -1, so best is
                        // set before any tie compares against it.
                        if (score > bestScore ||
                            (score == bestScore &&
                             (o.column < best->column || (o.column == best->column && o.row < best->row)))) {
                            best = o;
                            bestScore = score;
                        }
                    }
                }
            }
        }
        return best;
    }

    // Counts cell edges between the tile and group cells: next to group cells (0, 0) and (0, 1), a
    // 1 by 2 tile at (1, 0) scores 2 and a 1 by 1 tile there scores 1.
    static int sharedBorder(Cell origin, Size size, const CellSet& group) {
        int score = 0;
        for (int c = origin.column; c < origin.column + size.width; ++c) {
            for (int r = origin.row; r < origin.row + size.height; ++r) {
                for (const Cell& d : kDirections) {
                    const int nc = c + d.column;
                    const int nr = r + d.row;
                    const bool insideTile = nc >= origin.column && nc < origin.column + size.width &&
                                            nr >= origin.row && nr < origin.row + size.height;
                    if (!insideTile && group.contains(nc, nr)) ++score;
                }
            }
        }
        return score;
    }

    int columns_;
    int rows_;
    int coreColumns_;
    int freeStart_;  // free tiles never enter the core columns
    bool grouped_;
    CellSet occupied_;
};

bool leavesEveryTileInPlace(const std::vector<TileEntity>& input, const std::vector<TileEntity>& result) {
    if (input.size() != result.size()) return false;
    // A multi-hash because ids may repeat: a result tile is in place when its position matches any
    // input position stored under its id.
    QMultiHash<QString, std::pair<int, int>> positions;
    for (const TileEntity& tile : input) positions.insert(tile.id, {tile.gridColumn, tile.gridRow});
    return std::all_of(result.begin(), result.end(), [&positions](const TileEntity& tile) {
        const auto values = positions.values(tile.id);
        return values.contains(std::pair<int, int>{tile.gridColumn, tile.gridRow});
    });
}

}  // namespace

OrganizeResult BoardOrganizerService::organize(const BoardEntity& board, const std::vector<TileEntity>& tiles) {
    std::vector<TileEntity> gridTiles;
    std::vector<TileEntity> dynamicTiles;
    // Dynamic-row tiles are never placed on the grid; they are appended unchanged after the
    // layout.
    for (const TileEntity& tile : tiles) (tile.isDynamicRow ? dynamicTiles : gridTiles).push_back(tile);

    // A stored board may hold any grid: the layout works on one a board can have, so its cost stays bounded.
    const int columns = std::min(board.gridColumns, entity_limits::kMaxGridColumns);
    const int rows = std::min(board.gridRows, entity_limits::kMaxGridRows);
    // The core count is capped by the column limit, not by this board's column count.
    const int core = std::min(board.corePackColumns, entity_limits::kMaxGridColumns);
    // The grouped layout is tried first; only when some tile fits nowhere is a second, ungrouped
    // Attempt made.
    std::optional<std::vector<TileEntity>> laidOut = Attempt(columns, rows, core, true).run(gridTiles);
    if (!laidOut) laidOut = Attempt(columns, rows, core, false).run(gridTiles);

    OrganizeResult result;
    if (!laidOut) {
        result.status = OrganizeStatus::failed;
        result.tiles = std::move(gridTiles);
    } else {
        result.tiles = std::move(*laidOut);
    }
    result.tiles.insert(result.tiles.end(), dynamicTiles.begin(), dynamicTiles.end());
    if (laidOut) {
        // Positions are matched by id, not by order, so a layout that only reorders the list still
        // counts as already organized.
        result.status =
            leavesEveryTileInPlace(tiles, result.tiles) ? OrganizeStatus::alreadyOrganized : OrganizeStatus::organized;
    }
    return result;
}

bool BoardOrganizerService::isAlreadyOrganized(const BoardEntity& board, const std::vector<TileEntity>& tiles) {
    // Runs the full layout and keeps only its status.
    return organize(board, tiles).status == OrganizeStatus::alreadyOrganized;
}

}  // namespace tovaka
