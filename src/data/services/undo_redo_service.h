#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "data/database/daos/undo_dao.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"
#include "domain/models/undo_record.h"
#include "domain/models/undo_snapshot.h"

namespace tovaka {

class BoardDao;
class Clock;
class TileDao;
class UuidGenerator;

// The undo history of every board. An edit and its entry are best stored in one transaction (the repositories
// take the entry made by a ...Record function); undo writes the state before the edit back, redo the state after
// it, straight through the DAOs, each step in one transaction. One undo or redo runs at a time for the whole
// program; recording does not wait for it.
class UndoRedoService {
public:
    // Everything must outlive the service; the three DAOs work on the same database.
    UndoRedoService(UndoDao& undoDao, TileDao& tileDao, BoardDao& boardDao, const Clock& clock, UuidGenerator& uuids);

    QCoro::Task<> recordCreateTile(QString boardId, TileEntity tile);
    // The label names the word the tile had before the edit.
    QCoro::Task<> recordUpdateTile(QString boardId, TileEntity before, TileEntity after);
    QCoro::Task<> recordDeleteTile(QString boardId, TileEntity deleted);
    // Records nothing for an empty list.
    QCoro::Task<> recordDeleteTiles(QString boardId, std::vector<TileEntity> deleted);
    // Moves, swaps, resizes and restyles of several tiles.
    QCoro::Task<> recordMoveTiles(QString boardId, std::vector<TileEntity> before, std::vector<TileEntity> after);
    QCoro::Task<> recordBoardUpdate(QString boardId, BoardEntity before, BoardEntity after);
    // The boards are given only when the grid size changed. Records nothing when both tile lists are empty.
    QCoro::Task<> recordMultiAdd(QString boardId, std::optional<BoardEntity> boardBefore,
                                 std::optional<BoardEntity> boardAfter, std::vector<TileEntity> added,
                                 std::vector<TileEntity> deletedToMakeRoom);
    // Also the organize action and board translation (without created boards).
    QCoro::Task<> recordAiBulkEdit(QString boardId, std::vector<TileEntity> tilesBefore,
                                   std::vector<TileEntity> tilesAfter, BoardEntity boardBefore, BoardEntity boardAfter,
                                   QStringList createdBoardIds = {});
    // For an edit that must land in the same transaction as its entry: the returned function runs on the database
    // worker inside the caller's transaction and records the "aiBulkEdit" entry of the snapshots it is given.
    using InTransactionRecorder =
        std::function<void(SqlConnection& c, const UndoSnapshot& before, const UndoSnapshot& after)>;
    InTransactionRecorder aiBulkEditRecorder(QString boardId);

    // The same entries, made but not stored: a store writes one in the transaction of the edit it undoes
    // (TileRepository::applyTileWrites). Each gets a new id and the present time.
    UndoRecord createTileRecord(QString boardId, TileEntity tile);
    UndoRecord updateTileRecord(QString boardId, TileEntity before, TileEntity after);
    UndoRecord deleteTileRecord(QString boardId, TileEntity deleted);
    // None for an empty list.
    std::optional<UndoRecord> deleteTilesRecord(QString boardId, std::vector<TileEntity> deleted);
    UndoRecord moveTilesRecord(QString boardId, std::vector<TileEntity> before, std::vector<TileEntity> after);
    // For BoardRepository::applyBoardUpdate.
    UndoRecord boardUpdateRecord(QString boardId, BoardEntity before, BoardEntity after);
    // None when both tile lists are empty.
    std::optional<UndoRecord> multiAddRecord(QString boardId, std::optional<BoardEntity> boardBefore,
                                             std::optional<BoardEntity> boardAfter, std::vector<TileEntity> added,
                                             std::vector<TileEntity> deletedToMakeRoom);
    UndoRecord aiBulkEditRecord(QString boardId, std::vector<TileEntity> tilesBefore,
                                std::vector<TileEntity> tilesAfter, BoardEntity boardBefore, BoardEntity boardAfter);

    // False when another undo or redo is running or there is nothing to undo (redo). The entry's state (its
    // tiles written, the tiles it does not hold soft-deleted, its board, the boards it created deleted or
    // restored) and its flip land in one transaction: on an error nothing has changed and the entry keeps its
    // state, so the same step can be tried again.
    QCoro::Task<bool> undo(QString boardId);
    QCoro::Task<bool> redo(QString boardId);

    WatchedQuery<UndoRedoState> watchUndoRedoState(QString boardId) const;

private:
    UndoRecord makeRecord(QString boardId, QString actionType, QString actionLabel, UndoSnapshot before,
                          UndoSnapshot after);
    QCoro::Task<> store(UndoRecord record);
    QCoro::Task<> record(QString boardId, QString actionType, QString actionLabel, UndoSnapshot before,
                         UndoSnapshot after);
    QCoro::Task<bool> step(QString boardId, bool undoing);

    UndoDao& undoDao_;
    TileDao& tileDao_;
    BoardDao& boardDao_;
    const Clock& clock_;
    UuidGenerator& uuids_;
    bool applying_ = false;
};

}  // namespace tovaka
