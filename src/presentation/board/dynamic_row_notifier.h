#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "domain/repositories/tile_repository.h"
#include "presentation/board/dynamic_row_state.h"

namespace tovaka {

// The program-wide dynamic row band, in memory only: it survives moving between boards and is never written to
// the database. Every operation that changes the state emits `changed`; markVisible and hide only on a change,
// the others always (a reorder with bad positions changes nothing and emits nothing).
class DynamicRowNotifier : public QObject {
    Q_OBJECT
public:
    explicit DynamicRowNotifier(QObject* parent = nullptr);

    const DynamicRowState& state() const { return state_; }

    // The player's band view writes its horizontal position here, so it survives rebuilding the view. Back to
    // 0 whenever the content is replaced (fillFromBoard, setTiles, clearTiles).
    double scrollOffset() const { return scrollOffset_; }
    void setScrollOffset(double offset) { scrollOffset_ = offset; }

    // The board's eligible word tiles; visible; bandRows := rows, or kept when rows is none.
    void fillFromBoard(const TileList& boardTiles, std::optional<int> rows);
    // Visibility kept; bandRows := rows.
    void setTiles(const TileList& tiles, std::optional<int> rows);
    // Visibility kept; bandRows := none.
    void clearTiles();
    void addTile(const TileEntity& tile);
    // Replaces every tile with the tile's id.
    void updateTile(const TileEntity& tile);
    // Removes every tile with the id.
    void removeTile(const QString& tileId);
    // Swaps the tiles at the two positions; nothing when they are equal or either is out of range.
    void reorder(int from, int to);
    void markVisible();
    void hide();

    // Word tiles (addWord, not already of a dynamic row): others by row then column, then core-pack ones alike.
    static TileList dynamicRowTilesFrom(const TileList& boardTiles);
    // Tile i at row 0, column i; a tile already there keeps its entity object.
    static TileList normalized(const TileList& tiles);

signals:
    void changed();

private:
    void publish(DynamicRowState next);

    DynamicRowState state_;
    double scrollOffset_ = 0;
};

}  // namespace tovaka
