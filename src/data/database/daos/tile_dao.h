#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/util/timestamp.h"
#include "data/database/database.h"
#include "data/database/table_schema.h"
#include "data/database/watched_query.h"
#include "domain/repositories/tile_repository.h"

namespace tovaka {

class Clock;

// The tiles table's queries and row-level writes. Each operation has a synchronous static form on a
// connection (to compose inside one job or transaction) and an awaitable form on the database's worker.
// A live tile or board is one whose deleted_at is NULL.
class TileDao {
public:
    // Both must outlive the DAO.
    TileDao(Database* db, const Clock& clock);

    Database* database() const { return db_; }

    // The board's live tiles by sort_order ascending; ties in no defined order.
    static std::vector<Row> getTilesForBoard(SqlConnection& c, const QString& boardId);
    QCoro::Task<std::vector<Row>> getTilesForBoard(QString boardId) const;
    // The board's live tiles, unordered.
    static std::vector<Row> getAllTilesForBoard(SqlConnection& c, const QString& boardId);
    QCoro::Task<std::vector<Row>> getAllTilesForBoard(QString boardId) const;
    // The board's tiles, deleted ones included, unordered.
    static std::vector<Row> getAllTilesForBoardAnyState(SqlConnection& c, const QString& boardId);
    QCoro::Task<std::vector<Row>> getAllTilesForBoardAnyState(QString boardId) const;
    // As getTilesForBoard, run again after every committed change to the tiles table.
    WatchedQuery<std::vector<Row>> watchTilesForBoard(const QString& boardId) const;
    // The live tile with this id.
    static std::optional<Row> getTileById(SqlConnection& c, const QString& id);
    QCoro::Task<std::optional<Row>> getTileById(QString id) const;
    // The highest sort_order of the board's live tiles; -1 when it has none.
    static int getMaxSortOrder(SqlConnection& c, const QString& boardId);
    QCoro::Task<int> getMaxSortOrder(QString boardId) const;

    // Recorded sounds of live tiles on live boards, newest first.
    static std::vector<RecordedSoundItem> getDistinctRecordedAudio(SqlConnection& c);
    QCoro::Task<std::vector<RecordedSoundItem>> getDistinctRecordedAudio() const;
    // Pictures of live custom and generated tiles on live boards, newest first.
    static QStringList getDistinctCustomImages(SqlConnection& c);
    QCoro::Task<QStringList> getDistinctCustomImages() const;
    // Ids of boards (deleted ones too) with a live tile whose word contains `query`, ignoring case. The query
    // is matched literally: "%" and "_" are not wildcards.
    static QSet<QString> searchBoardIdsByTileWord(SqlConnection& c, const QString& query);
    QCoro::Task<QSet<QString>> searchBoardIdsByTileWord(QString query) const;

    // Inserts a new row after the write check; an existing id fails with the database's error.
    static void insertTile(SqlConnection& c, const RowValues& tile);
    QCoro::Task<void> insertTile(RowValues tile) const;
    // Writes the present columns to the row with the companion's id; no such row changes nothing.
    static void updateTile(SqlConnection& c, const RowValues& tile);
    QCoro::Task<void> updateTile(RowValues tile) const;
    // Stamps deleted_at and updated_at by id alone, so an already deleted row is stamped again.
    static void softDeleteTile(SqlConnection& c, const QString& id, Timestamp deletedAt, Timestamp updatedAt);
    QCoro::Task<void> softDeleteTile(QString id) const;
    // Sets the board's updated_at and nothing else, by id alone (a deleted board is stamped too).
    static void touchParentBoard(SqlConnection& c, const QString& boardId, Timestamp now);
    QCoro::Task<void> touchParentBoard(QString boardId) const;

private:
    Database* db_;
    const Clock& clock_;
};

}  // namespace tovaka
