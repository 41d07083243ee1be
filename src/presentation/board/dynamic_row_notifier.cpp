/*
 * Keeps the one dynamic row state and replaces it whole on every change: each operation builds a
 * new DynamicRowState, runs its tiles through normalized so they sit at row 0, columns 0 … n−1,
 * and hands it to publish, which stores it and then emits changed. Operations that replace the
 * content (fillFromBoard, setTiles, clearTiles) also put the scroll offset back to 0 before
 * publishing; addTile, updateTile, removeTile and reorder leave it alone.
 */
#include "presentation/board/dynamic_row_notifier.h"

#include <algorithm>
#include <utility>

namespace tovaka {

DynamicRowNotifier::DynamicRowNotifier(QObject* parent) : QObject(parent) {}

// Two buckets put core-pack tiles after all others; each is stable-sorted by (row, column), e.g.
// (1,0), core (0,0), (0,2), (0,1) gives (0,1), (0,2), (1,0), then core (0,0).
TileList DynamicRowNotifier::dynamicRowTilesFrom(const TileList& boardTiles) {
    TileList others;
    TileList corePack;
    for (const auto& tile : boardTiles) {
        // Skips null entries, tiles already of a dynamic row and any tile whose action is not
        // addWord.
        if (!tile || tile->isDynamicRow || tile->tileAction != TileAction::addWord) continue;
        (tile->isCorePack ? corePack : others).push_back(tile);
    }
    const auto byPlace = [](const std::shared_ptr<const TileEntity>& a, const std::shared_ptr<const TileEntity>& b) {
        return std::pair(a->gridRow, a->gridColumn) < std::pair(b->gridRow, b->gridColumn);
    };
    std::stable_sort(others.begin(), others.end(), byPlace);
    std::stable_sort(corePack.begin(), corePack.end(), byPlace);
    others.insert(others.end(), corePack.begin(), corePack.end());
    return others;
}

TileList DynamicRowNotifier::normalized(const TileList& tiles) {
    TileList out;
    out.reserve(tiles.size());
    int column = 0;
    for (const auto& tile : tiles) {
        // A null entry is dropped without using up a column, so the columns stay gapless.
        if (!tile) continue;
        // Inputs at columns 3, 1 become copies at columns 0 and 1; a tile already at (0, its
        // index) keeps its shared pointer.
        if (tile->gridColumn == column && tile->gridRow == 0)
            out.push_back(tile);
        else
            out.push_back(std::make_shared<const TileEntity>(tile->copyWith({.gridColumn = column, .gridRow = 0})));
        ++column;
    }
    return out;
}

void DynamicRowNotifier::publish(DynamicRowState next) {
    state_ = std::move(next);
    emit changed();
}

void DynamicRowNotifier::fillFromBoard(const TileList& boardTiles, std::optional<int> rows) {
    DynamicRowState next;
    next.tiles = normalized(dynamicRowTilesFrom(boardTiles));
    next.visible = true;
    // A given row count wins; none keeps the previous bandRows.
    next.bandRows = rows ? rows : state_.bandRows;
    // Reset before publish, so a listener reading scrollOffset while changed is emitted sees 0.
    scrollOffset_ = 0;
    publish(std::move(next));
}

void DynamicRowNotifier::setTiles(const TileList& tiles, std::optional<int> rows) {
    DynamicRowState next;
    next.tiles = normalized(tiles);
    next.visible = state_.visible;
    // Unlike fillFromBoard, none here clears bandRows.
    next.bandRows = rows;
    scrollOffset_ = 0;
    publish(std::move(next));
}

void DynamicRowNotifier::clearTiles() {
    // A default state: no tiles and no bandRows; only visibility is carried over.
    DynamicRowState next;
    next.visible = state_.visible;
    scrollOffset_ = 0;
    publish(std::move(next));
}

void DynamicRowNotifier::addTile(const TileEntity& tile) {
    TileList tiles = state_.tiles;
    // The tile is copied into a new entity and appended, so normalized gives it the next free
    // column.
    tiles.push_back(std::make_shared<const TileEntity>(tile));
    publish(state_.copyWith(normalized(tiles)));
}

void DynamicRowNotifier::updateTile(const TileEntity& tile) {
    TileList tiles = state_.tiles;
    const auto replacement = std::make_shared<const TileEntity>(tile);
    // Every tile with a matching id points at the same new entity afterwards.
    for (auto& existing : tiles)
        if (existing->id == tile.id) existing = replacement;
    publish(state_.copyWith(normalized(tiles)));
}

void DynamicRowNotifier::removeTile(const QString& tileId) {
    TileList tiles;
    tiles.reserve(state_.tiles.size());
    for (const auto& existing : state_.tiles)
        if (existing->id != tileId) tiles.push_back(existing);
    publish(state_.copyWith(normalized(tiles)));
}

void DynamicRowNotifier::reorder(int from, int to) {
    // Counted as qsizetype so the int positions compare without sign trouble.
    const auto count = static_cast<qsizetype>(state_.tiles.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
    TileList tiles = state_.tiles;
    // A swap, not a move: reorder(0, 2) on A, B, C gives C, B, A, then normalized renumbers the
    // columns.
    std::swap(tiles[static_cast<size_t>(from)], tiles[static_cast<size_t>(to)]);
    publish(state_.copyWith(normalized(tiles)));
}

void DynamicRowNotifier::markVisible() {
    if (state_.visible) return;
    // No new tiles, so copyWith keeps the tiles and bandRows and only flips visibility.
    publish(state_.copyWith(std::nullopt, true));
}

void DynamicRowNotifier::hide() {
    if (!state_.visible) return;
    publish(state_.copyWith(std::nullopt, false));
}

}  // namespace tovaka
