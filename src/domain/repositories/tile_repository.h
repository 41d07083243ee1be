#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "domain/entities/tile_entity.h"
#include "domain/models/undo_record.h"
#include "domain/repositories/watched.h"

namespace tovaka {

// A recorded sound that tiles use: its stored reference and up to three words of those tiles, joined by ", ".
struct RecordedSoundItem {
    QString path;
    QString words;

    bool operator==(const RecordedSoundItem&) const = default;
};

using TileList = std::vector<std::shared_ptr<const TileEntity>>;

// The tile rows of one user action.
struct TileWrites {
    std::vector<TileEntity> created;  // stored as given
    std::vector<TileEntity> updated;  // every column replaced, updatedAt set to now
    QStringList deletedIds;           // soft-deleted
};

// The tile store of screens and services. Every tile write through it (create, update, delete of a live tile)
// also stamps its board's updatedAt. Writes are separate statements: a failed later step leaves the earlier ones.
class TileRepository {
public:
    virtual ~TileRepository() = default;

    // The board's live tiles by sort order.
    virtual QCoro::Task<TileList> getTilesForBoard(QString boardId) = 0;
    // Null when there is no live tile with this id.
    virtual QCoro::Task<std::shared_ptr<const TileEntity>> getTileById(QString id) = 0;
    // The highest sort order of the board's live tiles; -1 when it has none.
    virtual QCoro::Task<int> getMaxSortOrder(QString boardId) = 0;
    // As getTilesForBoard, watched; unchanged tiles keep their entity object from list to list.
    virtual Watched<TileList> watchTilesForBoard(QString boardId) = 0;

    // Stores the tile as given (its own times included), with canonical pictogram ids for catalog pictures.
    virtual QCoro::Task<void> createTile(TileEntity tile) = 0;
    // Replaces every column of the row (deletedAt included) and sets updatedAt to now.
    virtual QCoro::Task<void> updateTile(TileEntity tile) = 0;
    // Soft delete; stamps the board only when a live tile was found.
    virtual QCoro::Task<void> deleteTile(QString id) = 0;
    // One user action: every row of `writes` (as createTile, updateTile and deleteTile would write them, boards
    // stamped) and, when given, its undo entry, in one transaction. Either all of it is stored or nothing is.
    virtual QCoro::Task<void> applyTileWrites(TileWrites writes, std::optional<UndoRecord> undo) = 0;

    // Recorded sounds of live tiles on live boards, most recently updated first.
    virtual QCoro::Task<std::vector<RecordedSoundItem>> getDistinctRecordedAudio() = 0;
    // Custom and generated pictures of live tiles on live boards, most recently updated first.
    virtual QCoro::Task<QStringList> getDistinctCustomImages() = 0;
};

}  // namespace tovaka
