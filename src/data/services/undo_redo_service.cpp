#include "data/services/undo_redo_service.h"

#include <QSet>

#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/tables/tiles_table.h"
#include "data/database/tables/undo_entries_table.h"
#include "data/models/board_mapper.h"
#include "data/models/tile_mapper.h"
#include "platform/clock.h"
#include "platform/uuid_generator.h"

namespace tovaka {

namespace {

QString quotedWord(const QString& word) { return QLatin1Char('"') + word + QLatin1Char('"'); }

UndoSnapshot emptyTiles() { return UndoSnapshot{.tiles = std::vector<TileEntity>{}}; }

QCoro::Task<> nothing() { co_return; }

const QString kAiBulkEditType = QStringLiteral("aiBulkEdit");
const QString kAiBulkEditLabel = QStringLiteral("עריכת AI");

// Columns a snapshot never writes back. Sync mode is a local choice the snapshot does not carry; the others are
// sync bookkeeping, which must never go backwards, or an undone change would look already synced and the next
// pull would overwrite it. updated_at is set afterwards by stampChangedForSync.
constexpr const char* kBoardColumnsKept[] = {"sync_mode",
                                             "updated_at",
                                             "deleted_at",
                                             "last_synced_at",
                                             "remote_role",
                                             "remote_counterpart_user_id",
                                             "remote_counterpart_email",
                                             "server_revision_us",
                                             "account_user_id"};

// GCC 12 destroys temporaries of a co_await expression twice; every awaited task below is built in a statement
// of its own first.

// Clears the applying flag however the step ends.
struct ApplyingReset {
    bool& flag;
    ~ApplyingReset() { flag = false; }
};

// The rest runs on the database worker, inside the transaction of one undo or redo step, with one reading of
// the clock for every row it stamps.

void restoreCreatedBoard(SqlConnection& c, const QString& id, const Timestamp& now) {
    const SqlValue boardDeletedAt = c.scalar(R"(SELECT "deleted_at" FROM "boards" WHERE "id" = ?)", {sqlText(id)});
    c.execute(R"(UPDATE "boards" SET "updated_at" = ?, "deleted_at" = NULL WHERE "id" = ?)",
              {sqlTime(now), sqlText(id)});
    // Only the tiles that went with the board come back: softDeleteCreatedBoard gives them the board's own
    // deletion time. Tiles the user had deleted before carry an earlier time and stay deleted.
    c.execute(R"(UPDATE "tiles" SET "updated_at" = ?, "deleted_at" = NULL)"
              R"( WHERE "board_id" = ? AND ("deleted_at" IS NULL OR "deleted_at" = ?))",
              {sqlTime(now), sqlText(id), boardDeletedAt});
}

// One time for every row, so that a restore can tell these tiles by their deletion time.
void softDeleteCreatedBoard(SqlConnection& c, const QString& id, const Timestamp& now) {
    for (const Row& tile : TileDao::getAllTilesForBoard(c, id))
        TileDao::softDeleteTile(c, tile.text(tiles_col::id), now, now);
    BoardDao::softDeleteBoard(c, id, now);
}

// Later than now's reading, the row's own updated_at and its last sync: an undo or redo is a change the backend
// has not seen, even when the clock lags behind the sync stamp.
void stampChangedForSync(SqlConnection& c, const QStringList& boardIds, const Timestamp& now) {
    for (const QString& id : boardIds)
        c.execute(R"(UPDATE "boards" SET "updated_at" = MAX(?, "updated_at", COALESCE("last_synced_at" + 1, 0)))"
                  R"( WHERE "id" = ?)",
                  {sqlTime(now), sqlText(id)});
}

// Writes `to` over the state `from` left. Rows that no longer exist are not created again.
void applySnapshotOn(SqlConnection& c, const QString& entryBoardId, const UndoSnapshot& from, const UndoSnapshot& to,
                     const Timestamp& now) {
    QStringList touched{entryBoardId};
    const auto touch = [&touched](const QString& id) {
        if (!touched.contains(id)) touched << id;
    };

    if (from.tiles || to.tiles) {
        QSet<QString> written;
        if (to.tiles) {
            for (const TileEntity& tile : *to.tiles) {
                written.insert(tile.id);
                touch(tile.boardId);
                TileDao::updateTile(c, TileEntityMapper::toCompanion(tile));
            }
        }
        if (from.tiles) {
            for (const TileEntity& tile : *from.tiles) {
                if (written.contains(tile.id)) continue;
                written.insert(tile.id);
                touch(tile.boardId);
                TileDao::softDeleteTile(c, tile.id, now, now);
            }
        }
    }

    if (to.board) {
        RowValues row = BoardEntityMapper::toCompanion(*to.board);
        for (const char* column : kBoardColumnsKept) row.unset(column);
        touch(to.board->id);
        BoardDao::updateBoard(c, row);
    }

    const QStringList toCreated = to.createdBoardIds.value_or(QStringList{});
    const QStringList fromCreated = from.createdBoardIds.value_or(QStringList{});
    for (const QString& id : toCreated) {
        touch(id);
        restoreCreatedBoard(c, id, now);
    }
    for (const QString& id : fromCreated) {
        if (toCreated.contains(id)) continue;
        touch(id);
        softDeleteCreatedBoard(c, id, now);
    }

    stampChangedForSync(c, touched, now);
}

// Undo writes the board's newest applied entry's state before and marks it undone; redo writes the oldest undone
// entry's state after and marks it applied. False when there is no such entry.
bool applyTopEntry(SqlConnection& c, const QString& boardId, bool undoing, const Timestamp& now) {
    const std::optional<Row> entry = undoing ? UndoDao::getUndoTop(c, boardId) : UndoDao::getRedoTop(c, boardId);
    if (!entry) return false;
    const UndoSnapshot before = UndoSnapshot::fromJsonString(entry->text(undo_col::beforeSnapshot));
    const UndoSnapshot after = UndoSnapshot::fromJsonString(entry->text(undo_col::afterSnapshot));
    const QString entryId = entry->text(undo_col::id);
    const QString entryBoardId = entry->text(undo_col::boardId);
    if (undoing) {
        applySnapshotOn(c, entryBoardId, after, before, now);
        UndoDao::markUnapplied(c, entryId);
    } else {
        applySnapshotOn(c, entryBoardId, before, after, now);
        UndoDao::markApplied(c, entryId);
    }
    return true;
}

}  // namespace

UndoRedoService::UndoRedoService(UndoDao& undoDao, TileDao& tileDao, BoardDao& boardDao, const Clock& clock,
                                 UuidGenerator& uuids)
    : undoDao_(undoDao), tileDao_(tileDao), boardDao_(boardDao), clock_(clock), uuids_(uuids) {}

// The record operations are plain functions: GCC 12 cannot compile QStringLiteral inside a coroutine body.
QCoro::Task<> UndoRedoService::recordCreateTile(QString boardId, TileEntity tile) {
    const QString label = QStringLiteral("הוספת ") + quotedWord(tile.wordHebrew);
    return record(std::move(boardId), QStringLiteral("createTile"), label, emptyTiles(),
                  UndoSnapshot{.tiles = std::vector<TileEntity>{std::move(tile)}});
}

QCoro::Task<> UndoRedoService::recordUpdateTile(QString boardId, TileEntity before, TileEntity after) {
    const QString label = QStringLiteral("עריכת ") + quotedWord(before.wordHebrew);
    return record(std::move(boardId), QStringLiteral("updateTile"), label,
                  UndoSnapshot{.tiles = std::vector<TileEntity>{std::move(before)}},
                  UndoSnapshot{.tiles = std::vector<TileEntity>{std::move(after)}});
}

QCoro::Task<> UndoRedoService::recordDeleteTile(QString boardId, TileEntity deleted) {
    const QString label = QStringLiteral("מחיקת ") + quotedWord(deleted.wordHebrew);
    return record(std::move(boardId), QStringLiteral("deleteTile"), label,
                  UndoSnapshot{.tiles = std::vector<TileEntity>{std::move(deleted)}}, emptyTiles());
}

QCoro::Task<> UndoRedoService::recordDeleteTiles(QString boardId, std::vector<TileEntity> deleted) {
    if (deleted.empty()) return nothing();
    const QString label = QStringLiteral("מחיקת %1 אריחים").arg(deleted.size());
    return record(std::move(boardId), QStringLiteral("deleteTiles"), label, UndoSnapshot{.tiles = std::move(deleted)},
                  emptyTiles());
}

QCoro::Task<> UndoRedoService::recordMoveTiles(QString boardId, std::vector<TileEntity> before,
                                               std::vector<TileEntity> after) {
    return record(std::move(boardId), QStringLiteral("moveTiles"), QStringLiteral("הזזת אריחים"),
                  UndoSnapshot{.tiles = std::move(before)}, UndoSnapshot{.tiles = std::move(after)});
}

QCoro::Task<> UndoRedoService::recordBoardUpdate(QString boardId, BoardEntity before, BoardEntity after) {
    return store(boardUpdateRecord(std::move(boardId), std::move(before), std::move(after)));
}

QCoro::Task<> UndoRedoService::recordMultiAdd(QString boardId, std::optional<BoardEntity> boardBefore,
                                              std::optional<BoardEntity> boardAfter, std::vector<TileEntity> added,
                                              std::vector<TileEntity> deletedToMakeRoom) {
    if (added.empty() && deletedToMakeRoom.empty()) return nothing();
    const QString label = QStringLiteral("הוספת %1 אריחים").arg(added.size());
    return record(std::move(boardId), QStringLiteral("multiAdd"), label,
                  UndoSnapshot{.tiles = std::move(deletedToMakeRoom), .board = std::move(boardBefore)},
                  UndoSnapshot{.tiles = std::move(added), .board = std::move(boardAfter)});
}

QCoro::Task<> UndoRedoService::recordAiBulkEdit(QString boardId, std::vector<TileEntity> tilesBefore,
                                                std::vector<TileEntity> tilesAfter, BoardEntity boardBefore,
                                                BoardEntity boardAfter, QStringList createdBoardIds) {
    return record(std::move(boardId), kAiBulkEditType, kAiBulkEditLabel,
                  UndoSnapshot{.tiles = std::move(tilesBefore), .board = std::move(boardBefore)},
                  UndoSnapshot{.tiles = std::move(tilesAfter),
                               .board = std::move(boardAfter),
                               .createdBoardIds = std::move(createdBoardIds)});
}

UndoRecord UndoRedoService::makeRecord(QString boardId, QString actionType, QString actionLabel, UndoSnapshot before,
                                       UndoSnapshot after) {
    return UndoRecord{.id = uuids_.newUuid(),
                      .boardId = std::move(boardId),
                      .actionType = std::move(actionType),
                      .actionLabel = std::move(actionLabel),
                      .before = std::move(before),
                      .after = std::move(after),
                      .createdAt = clock_.now()};
}

UndoRedoService::InTransactionRecorder UndoRedoService::aiBulkEditRecorder(QString boardId) {
    // The id and time are taken now, on the calling thread; the snapshots only exist inside the transaction.
    UndoRecord entry = makeRecord(std::move(boardId), kAiBulkEditType, kAiBulkEditLabel, {}, {});
    return [entry = std::move(entry)](SqlConnection& c, const UndoSnapshot& before, const UndoSnapshot& after) {
        UndoRecord filled = entry;
        filled.before = before;
        filled.after = after;
        UndoDao::recordEntry(c, filled.boardId, UndoDao::factoryFor(filled));
    };
}

QCoro::Task<> UndoRedoService::record(QString boardId, QString actionType, QString actionLabel, UndoSnapshot before,
                                      UndoSnapshot after) {
    return store(makeRecord(std::move(boardId), std::move(actionType), std::move(actionLabel), std::move(before),
                            std::move(after)));
}

QCoro::Task<> UndoRedoService::store(UndoRecord record) {
    // The factory is made here, on the calling thread: it runs on the database worker.
    UndoDao::EntryFactory makeEntry = UndoDao::factoryFor(record);
    QCoro::Task<> recording = undoDao_.recordEntry(record.boardId, std::move(makeEntry));
    co_await recording;
}

UndoRecord UndoRedoService::createTileRecord(QString boardId, TileEntity tile) {
    const QString label = QStringLiteral("הוספת ") + quotedWord(tile.wordHebrew);
    return makeRecord(std::move(boardId), QStringLiteral("createTile"), label, emptyTiles(),
                      UndoSnapshot{.tiles = std::vector<TileEntity>{std::move(tile)}});
}

UndoRecord UndoRedoService::updateTileRecord(QString boardId, TileEntity before, TileEntity after) {
    const QString label = QStringLiteral("עריכת ") + quotedWord(before.wordHebrew);
    return makeRecord(std::move(boardId), QStringLiteral("updateTile"), label,
                      UndoSnapshot{.tiles = std::vector<TileEntity>{std::move(before)}},
                      UndoSnapshot{.tiles = std::vector<TileEntity>{std::move(after)}});
}

UndoRecord UndoRedoService::deleteTileRecord(QString boardId, TileEntity deleted) {
    const QString label = QStringLiteral("מחיקת ") + quotedWord(deleted.wordHebrew);
    return makeRecord(std::move(boardId), QStringLiteral("deleteTile"), label,
                      UndoSnapshot{.tiles = std::vector<TileEntity>{std::move(deleted)}}, emptyTiles());
}

std::optional<UndoRecord> UndoRedoService::deleteTilesRecord(QString boardId, std::vector<TileEntity> deleted) {
    if (deleted.empty()) return std::nullopt;
    const QString label = QStringLiteral("מחיקת %1 אריחים").arg(deleted.size());
    return makeRecord(std::move(boardId), QStringLiteral("deleteTiles"), label,
                      UndoSnapshot{.tiles = std::move(deleted)}, emptyTiles());
}

UndoRecord UndoRedoService::moveTilesRecord(QString boardId, std::vector<TileEntity> before,
                                            std::vector<TileEntity> after) {
    return makeRecord(std::move(boardId), QStringLiteral("moveTiles"), QStringLiteral("הזזת אריחים"),
                      UndoSnapshot{.tiles = std::move(before)}, UndoSnapshot{.tiles = std::move(after)});
}

UndoRecord UndoRedoService::boardUpdateRecord(QString boardId, BoardEntity before, BoardEntity after) {
    return makeRecord(std::move(boardId), QStringLiteral("updateBoard"), QStringLiteral("שינוי הגדרות"),
                      UndoSnapshot{.board = std::move(before)}, UndoSnapshot{.board = std::move(after)});
}

std::optional<UndoRecord> UndoRedoService::multiAddRecord(QString boardId, std::optional<BoardEntity> boardBefore,
                                                          std::optional<BoardEntity> boardAfter,
                                                          std::vector<TileEntity> added,
                                                          std::vector<TileEntity> deletedToMakeRoom) {
    if (added.empty() && deletedToMakeRoom.empty()) return std::nullopt;
    const QString label = QStringLiteral("הוספת %1 אריחים").arg(added.size());
    return makeRecord(std::move(boardId), QStringLiteral("multiAdd"), label,
                      UndoSnapshot{.tiles = std::move(deletedToMakeRoom), .board = std::move(boardBefore)},
                      UndoSnapshot{.tiles = std::move(added), .board = std::move(boardAfter)});
}

UndoRecord UndoRedoService::aiBulkEditRecord(QString boardId, std::vector<TileEntity> tilesBefore,
                                             std::vector<TileEntity> tilesAfter, BoardEntity boardBefore,
                                             BoardEntity boardAfter) {
    return makeRecord(std::move(boardId), kAiBulkEditType, kAiBulkEditLabel,
                      UndoSnapshot{.tiles = std::move(tilesBefore), .board = std::move(boardBefore)},
                      UndoSnapshot{.tiles = std::move(tilesAfter), .board = std::move(boardAfter)});
}

QCoro::Task<bool> UndoRedoService::undo(QString boardId) { return step(std::move(boardId), true); }

QCoro::Task<bool> UndoRedoService::redo(QString boardId) { return step(std::move(boardId), false); }

WatchedQuery<UndoRedoState> UndoRedoService::watchUndoRedoState(QString boardId) const {
    return undoDao_.watchUndoRedoState(std::move(boardId));
}

QCoro::Task<bool> UndoRedoService::step(QString boardId, bool undoing) {
    // Tasks start eagerly, so a second call made before the first one's first wait already sees the flag.
    if (applying_) co_return false;
    applying_ = true;
    const ApplyingReset reset{applying_};

    // The whole step (finding the entry, writing its state, flipping it) is one job: a record that arrives
    // meanwhile cannot slip between the entry read and its flip, a failure leaves nothing behind, and watchers
    // see the board once, as it ends up.
    const Timestamp now = clock_.now();
    std::function<bool(SqlConnection&)> job = [boardId, undoing, now](SqlConnection& c) {
        return applyTopEntry(c, boardId, undoing, now);
    };
    QCoro::Task<bool> applying = undoDao_.database()->transaction<bool>(std::move(job));
    const bool applied = co_await applying;
    co_return applied;
}

}  // namespace tovaka
