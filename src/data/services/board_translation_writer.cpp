/*
 * Applies a BoardTranslationResult to the stored tiles and board inside one database transaction
 * and records one undo entry holding the before and after states. apply reads the time and builds
 * the undo recorder, then hands a job that captures only values to the database's transaction.
 * Inside the transaction, write reads the board and its live tiles, updates the matching tiles,
 * renames the board if asked, and then records the snapshots.
 */
#include "data/services/board_translation_writer.h"

#include <QHash>

#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/models/board_mapper.h"
#include "data/models/tile_mapper.h"
#include "data/services/undo_redo_service.h"
#include "domain/models/undo_snapshot.h"
#include "domain/repositories/board_repository.h"
#include "platform/clock.h"

namespace tovaka {

namespace {

// Columns a settings write leaves as stored: sync bookkeeping and the local sync choice.
constexpr const char* kBookkeepingColumns[] = {
    "last_synced_at",           "server_revision_us", "remote_role", "remote_counterpart_user_id",
    "remote_counterpart_email", "account_user_id",    "sync_mode",   "deleted_at",
};

// Feeds both the before snapshot and the after snapshot, which is read again once the writes are
// done.
std::vector<TileEntity> liveTiles(SqlConnection& c, const QString& boardId) {
    std::vector<TileEntity> tiles;
    for (const Row& row : TileDao::getTilesForBoard(c, boardId)) tiles.push_back(TileMapper::toEntity(row));
    return tiles;
}

TranslationWriteOutcome write(SqlConnection& c, const QString& boardId, const QSet<QString>& tileIds,
                              const BoardTranslationResult& result, Timestamp now,
                              const UndoRedoService::InTransactionRecorder& record) {
    const std::optional<Row> boardRow = BoardDao::getBoardById(c, boardId);
    // Throwing here ends the transaction before anything has been written.
    if (!boardRow) throw BoardNotFoundException(boardId);
    const BoardEntity boardBefore = BoardMapper::toEntity(*boardRow);
    const std::vector<TileEntity> tilesBefore = liveTiles(c, boardId);
    QHash<QString, const TileEntity*> byId;
    // byId holds pointers into tilesBefore, and only for tiles that are both still stored and
    // listed in tileIds, so an update for any other tile is skipped.
    for (const TileEntity& tile : tilesBefore)
        if (tileIds.contains(tile.id)) byId.insert(tile.id, &tile);

    TranslationWriteOutcome outcome;
    for (const TileTranslationUpdate& update : result.updates) {
        const TileEntity* tile = byId.value(update.id);
        if (!tile) continue;
        // A missing vowel-point form becomes a null patch value rather than an absent patch.
        Patch<QString> nikud = nullptr;
        if (update.nikud) nikud = *update.nikud;
        const TileEntity after = tile->copyWith({.wordHebrew = update.word, .nikudText = nikud, .updatedAt = now});
        TileDao::updateTile(c, TileEntityMapper::toCompanion(after));
        ++outcome.changedTiles;
    }
    // The board's update time is touched once, and only when at least one tile changed.
    if (outcome.changedTiles > 0) TileDao::touchParentBoard(c, boardId, now);
    // A blank new name is ignored.
    if (result.newName && !result.newName->trimmed().isEmpty()) {
        RowValues row =
            BoardEntityMapper::toCompanion(boardBefore.copyWith({.name = *result.newName, .updatedAt = now}));
        // Without the unset, the rename would write back the bookkeeping values copied from
        // boardBefore.
        for (const char* column : kBookkeepingColumns) row.unset(column);
        BoardDao::updateBoard(c, row);
        outcome.renamed = true;
    }
    // Nothing changed, so no undo entry is recorded and the board is not read again.
    if (outcome.changedTiles == 0 && !outcome.renamed) return outcome;

    std::optional<BoardEntity> boardAfter;
    // The board is read again so that the after snapshot holds the stored values, including the
    // columns the update left alone.
    if (const std::optional<Row> row = BoardDao::getBoardById(c, boardId)) boardAfter = BoardMapper::toEntity(*row);
    // record uses the same connection inside the transaction, so a failure there also rolls back
    // the tile and board writes.
    record(c, UndoSnapshot{.tiles = tilesBefore, .board = boardBefore},
           UndoSnapshot{.tiles = liveTiles(c, boardId), .board = boardAfter});
    return outcome;
}

}  // namespace

BoardTranslationWriter::BoardTranslationWriter(TileDao& tiles, UndoRedoService& undo, const Clock& clock)
    : tiles_(tiles), undo_(undo), clock_(clock) {}

QCoro::Task<TranslationWriteOutcome> BoardTranslationWriter::apply(QString boardId, QSet<QString> tileIds,
                                                                   BoardTranslationResult result) {
    // Read on the calling thread; the job runs on the database worker and captures values only.
    const Timestamp now = clock_.now();
    UndoRedoService::InTransactionRecorder record = undo_.aiBulkEditRecorder(boardId);
    std::function<TranslationWriteOutcome(SqlConnection&)> job =
        [boardId = std::move(boardId), tileIds = std::move(tileIds), result = std::move(result), now,
         record = std::move(record)](SqlConnection& c) { return write(c, boardId, tileIds, result, now, record); };
    QCoro::Task<TranslationWriteOutcome> writing =
        tiles_.database()->transaction<TranslationWriteOutcome>(std::move(job));
    co_return co_await writing;
}

}  // namespace tovaka
