/*
 * Stores one accepted AI batch in a single database transaction. `commit` first does everything
 * that has to wait: it reads the account and the local-only choice, resolves canonical tile ids
 * and stamps the times. After each wait it checks the alive token, so a store closed in the
 * meantime throws instead of writing. It then hands `write` to the database worker as one job.
 * `write` snapshots the edited board and its tiles, inserts the new boards, updates the board
 * settings and writes the tiles. It touches each affected parent board once and records the undo
 * entry from the before and after snapshots, inside the same transaction.
 */
#include "data/services/board_edit_store.h"

#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/tables/tiles_table.h"
#include "data/models/board_mapper.h"
#include "data/models/tile_mapper.h"
#include "data/repositories/canonical_tile_ids.h"
#include "data/services/undo_redo_service.h"
#include "domain/entities/entity_limits.h"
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

// Maps the rows TileDao::getTilesForBoard returns to entities. It is read once before and once
// after the writes, and the two lists become the undo entry's tile snapshots.
std::vector<TileEntity> liveTiles(SqlConnection& c, const QString& boardId) {
    std::vector<TileEntity> tiles;
    for (const Row& row : TileDao::getTilesForBoard(c, boardId)) tiles.push_back(TileMapper::toEntity(row));
    return tiles;
}

// Runs inside the transaction, so any throw here, including BoardNotFoundException, leaves none of
// the batch stored.
void write(SqlConnection& c, const BoardEditWrites& writes, Timestamp now,
           const UndoRedoService::InTransactionRecorder& record) {
    const std::optional<Row> boardRow = BoardDao::getBoardById(c, writes.boardId);
    // Checked before any write, so a board deleted since the batch was worked out fails the whole
    // batch.
    if (!boardRow) throw BoardNotFoundException(writes.boardId);
    // The undo "before" is read from the database as it is now, not taken from writes.boardBefore.
    const BoardEntity boardBefore = BoardMapper::toEntity(*boardRow);
    const std::vector<TileEntity> tilesBefore = liveTiles(c, writes.boardId);

    QStringList createdIds;
    for (const BoardEntity& board : writes.createdBoards) {
        // Managed boards are ordered among the boards of the same role and counterpart, and other
        // boards among those with the same template flag. Each new board goes after the highest
        // sort order found there, which includes the boards inserted earlier in this loop.
        BoardSortOrderFilter filter;
        if (board.remoteRole == QLatin1String("managed")) {
            filter.remoteRole = board.remoteRole;
            filter.counterpartUserId = board.remoteCounterpartUserId;
        } else {
            filter.isTemplate = board.isTemplate;
        }
        const int sortOrder = entity_limits::sortOrderAfter(BoardDao::getMaxSortOrder(c, board.accountUserId, filter));
        BoardDao::insertBoard(c, BoardEntityMapper::toCompanion(board.copyWith({.sortOrder = sortOrder})));
        createdIds << board.id;
    }
    if (writes.boardAfter) {
        // Only the edited board's settings change. The bookkeeping columns are unset, so the
        // update leaves their stored values alone.
        RowValues row = BoardEntityMapper::toCompanion(writes.boardAfter->copyWith({.updatedAt = now}));
        for (const char* column : kBookkeepingColumns) row.unset(column);
        BoardDao::updateBoard(c, row);
    }
    // Each board enters `touched` once, in first-seen order, so touchParentBoard runs once per
    // board even when many of its tiles change.
    QStringList touched;
    const auto touch = [&touched](const QString& boardId) {
        if (!touched.contains(boardId)) touched << boardId;
    };
    for (const TileEntity& tile : writes.tiles.created) {
        TileDao::insertTile(c, TileEntityMapper::toCompanion(tile));
        touch(tile.boardId);
    }
    for (const TileEntity& tile : writes.tiles.updated) {
        TileDao::updateTile(c, TileEntityMapper::toCompanion(tile));
        touch(tile.boardId);
    }
    for (const QString& id : writes.tiles.deletedIds) {
        // The row is read before the soft delete to learn its board. An id with no row is still
        // passed to softDeleteTile but touches no board.
        const std::optional<Row> live = TileDao::getTileById(c, id);
        TileDao::softDeleteTile(c, id, now, now);
        if (live) touch(live->text(tiles_col::boardId));
    }
    for (const QString& boardId : touched) TileDao::touchParentBoard(c, boardId, now);

    // Read again after the touches, so the undo "after" board carries the updated timestamps.
    std::optional<BoardEntity> boardAfter;
    if (const std::optional<Row> row = BoardDao::getBoardById(c, writes.boardId))
        boardAfter = BoardMapper::toEntity(*row);
    // The new board ids go into the "after" snapshot only, so undo can remove the boards the batch
    // created.
    record(c, UndoSnapshot{.tiles = tilesBefore, .board = boardBefore},
           UndoSnapshot{.tiles = liveTiles(c, writes.boardId), .board = boardAfter, .createdBoardIds = createdIds});
}

}  // namespace

BoardEditStore::BoardEditStore(TileDao& tiles, UndoRedoService& undo, const Clock& clock, Options options)
    : tiles_(tiles), undo_(undo), clock_(clock), options_(std::move(options)) {}

QCoro::Task<void> BoardEditStore::commit(BoardEditWrites writes) {
    // Everything that waits is done before the transaction, which is then one job on the database worker.
    const AliveFlag::Token alive = alive_.token();
    const Timestamp now = clock_.now();
    // With no activeAccount callback, or no signed-in user, the new boards keep whatever account
    // they already carry.
    const std::optional<QString> account = options_.activeAccount ? options_.activeAccount() : std::nullopt;
    bool localOnly = false;
    if (options_.newBoardsLocalOnly) {
        QCoro::Task<bool> reading = options_.newBoardsLocalOnly();
        localOnly = co_await reading;
        if (!*alive) throw GoneException("the board edit store was closed");
    }
    for (BoardEntity& board : writes.createdBoards) {
        // Fills only the missing parts. A remote board never becomes local-only, and every new
        // board gets the same `now`.
        if (!board.accountUserId) board.accountUserId = account;
        if (!board.remoteRole && localOnly) board.syncMode = BoardSyncMode::localOnly;
        board.createdAt = now;
        board.updatedAt = now;
    }
    // Canonical ids are looked up only when both the id map and the concept catalog were given;
    // otherwise tiles are stored as the executor built them.
    const bool canonical = options_.idMap && options_.concepts;
    for (TileEntity& tile : writes.tiles.created) {
        if (canonical) {
            QCoro::Task<TileEntity> resolving = withCanonicalIds(tile, *options_.idMap, *options_.concepts);
            tile = co_await resolving;
            if (!*alive) throw GoneException("the board edit store was closed");
        }
        tile.createdAt = now;
        tile.updatedAt = now;
    }
    for (TileEntity& tile : writes.tiles.updated) {
        if (canonical) {
            QCoro::Task<TileEntity> resolving = withCanonicalIds(tile, *options_.idMap, *options_.concepts);
            tile = co_await resolving;
            if (!*alive) throw GoneException("the board edit store was closed");
        }
        tile.updatedAt = now;
    }
    // The recorder is taken before the job is built, so the job needs nothing from the store and
    // runs without awaiting.
    UndoRedoService::InTransactionRecorder record = undo_.aiBulkEditRecorder(writes.boardId);
    std::function<void(SqlConnection&)> job = [writes = std::move(writes), now, record = std::move(record)](
                                                  SqlConnection& c) { write(c, writes, now, record); };
    QCoro::Task<void> storing = tiles_.database()->transaction<void>(std::move(job));
    co_await storing;
}

}  // namespace tovaka
