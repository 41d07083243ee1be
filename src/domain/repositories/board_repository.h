#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"
#include "domain/models/undo_record.h"
#include "domain/repositories/watched.h"

namespace tovaka {

using BoardPtr = std::shared_ptr<const BoardEntity>;
using BoardList = std::vector<BoardPtr>;

// A board operation that the board's current state does not allow (a folder gone, a board that cannot move).
class BoardStateException : public std::runtime_error {
public:
    explicit BoardStateException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// No live board with the id: "Board not found: <id>".
class BoardNotFoundException : public std::runtime_error {
public:
    explicit BoardNotFoundException(const QString& id)
        : std::runtime_error((QStringLiteral("Board not found: ") + id).toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A pulled board whose id is held on this device by a board of another account: "Board <id> belongs to another
// account". Nothing was written.
class BoardOfAnotherAccountException : public std::runtime_error {
public:
    explicit BoardOfAnotherAccountException(const QString& id)
        : std::runtime_error(
              (QStringLiteral("Board ") + id + QStringLiteral(" belongs to another account")).toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A pulled board whose id is held on this device by a board of another kind or owner (an own board, a received
// board of another author, a managed copy for another patient, a built-in board): "Board <id> is held here as
// another kind of board". Nothing was written.
class BoardOfAnotherKindException : public std::runtime_error {
public:
    explicit BoardOfAnotherKindException(const QString& id)
        : std::runtime_error((QStringLiteral("Board ") + id + QStringLiteral(" is held here as another kind of board"))
                                 .toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The kind of board a sync step writes: an own board (no role), a received board of one author, a managed copy
// for one patient (the counterpart is the author or the patient), or a built-in board (its owner not checked).
struct SyncedBoardKind {
    std::optional<QString> remoteRole{};
    std::optional<QString> counterpartUserId{};
};

// Whether a sync step of `kind`, run for `account`, may write the local row with these columns. An id that the
// backend sends may have been chosen by another account, so only a row of the same kind and owner is touched,
// and, but for built-in boards (which belong to the device), only one of that account or of none.
inline bool syncMayTouch(const std::optional<QString>& rowRole, const std::optional<QString>& rowCounterpart,
                         const std::optional<QString>& rowAccount, const SyncedBoardKind& kind,
                         const std::optional<QString>& account) {
    if (rowRole != kind.remoteRole) return false;
    if (kind.remoteRole == QStringLiteral("builtin")) return true;
    if (rowAccount && rowAccount != account) return false;
    return !kind.remoteRole || rowCounterpart == kind.counterpartUserId;
}

inline bool syncMayTouch(const BoardEntity& row, const SyncedBoardKind& kind, const std::optional<QString>& account) {
    return syncMayTouch(row.remoteRole, row.remoteCounterpartUserId, row.accountUserId, kind, account);
}

// What sync knows of a pulled board besides its fields, to be given by name. A null value stores NULL.
struct SyncedBoardStamp {
    bool deviceWide = false;  // stored without an account
    std::optional<QString> remoteRole{};
    std::optional<QString> remoteCounterpartUserId{};
    std::optional<QString> remoteCounterpartEmail{};
    std::optional<qint64> serverRevisionUs{};
    std::optional<Timestamp> syncedAt{};
    // Set: a local row of the id is replaced only when it is of the stamp's kind (its role and counterpart) as
    // syncMayTouch tells; otherwise BoardOfAnotherKindException and nothing is written.
    bool sameKindOnly = false;
};

// The entity-level store of boards for screens and services, and the way sync stores what it pulls.
// "Live", "own", "mirror", "loose", "dirty" and "in scope" have the meanings of the board data-access object.
// Lists keep the order of their query; watched lists keep the entity object of every unchanged board.
class BoardRepository {
public:
    virtual ~BoardRepository() = default;

    // Every live own board of every account, templates and locked ones included, highest sortOrder first.
    virtual QCoro::Task<BoardList> getAllBoards() = 0;
    virtual QCoro::Task<BoardPtr> getBoardById(QString id) = 0;  // live only; null when none
    virtual QCoro::Task<BoardPtr> getBoardByIdAnyState(QString id) = 0;
    // The board (null while there is no live board with the id), again whenever its row changes.
    virtual Watched<BoardPtr> watchBoardById(QString id) = 0;
    // Live own user boards (no templates) in scope; sortOrder, then createdAt, descending.
    virtual Watched<BoardList> watchUserBoards(std::optional<QString> accountUserId) = 0;
    // Live own templates in scope; sortOrder descending.
    virtual Watched<BoardList> watchTemplateBoards(std::optional<QString> accountUserId = std::nullopt) = 0;
    // Live own boards in scope, templates included; sortOrder descending.
    virtual Watched<BoardList> watchAllBoards(std::optional<QString> accountUserId) = 0;
    // Live received mirrors in scope; sortOrder, then createdAt, descending.
    virtual Watched<BoardList> watchReceivedBoards(std::optional<QString> accountUserId) = 0;
    // Live managed mirrors of the recipient in scope; sortOrder, then createdAt, descending.
    virtual Watched<BoardList> watchManagedBoardsForRecipient(QString recipientId,
                                                              std::optional<QString> accountUserId = std::nullopt) = 0;
    // Live built-in mirrors and legacy pack boards of any account; sortOrder, then createdAt, descending.
    virtual Watched<BoardList> watchBuiltinPackBoards() = 0;

    // Inserts the board, giving it the signed-in account, the next sort order and the local-only mode where
    // it has none of its own (locked boards and legacy pack boards are stored as given). Fails on an existing id.
    virtual QCoro::Task<void> createBoard(BoardEntity board) = 0;
    // Writes the board's own fields with updatedAt := now. Sync bookkeeping (last sync, revision, remote role
    // and counterpart, account, sync mode) and the deletion change only through their own operations, so a
    // stale entity can neither revive a deleted board nor undo a claim or a sync stamp.
    virtual QCoro::Task<void> updateBoard(BoardEntity board) = 0;
    // One user action on the board's settings: the board as updateBoard writes it and, when given, its undo entry,
    // in one transaction. Either both are stored or neither is.
    virtual QCoro::Task<void> applyBoardUpdate(BoardEntity board, std::optional<UndoRecord> undo) = 0;
    // Soft delete; the tiles stay.
    virtual QCoro::Task<void> deleteBoard(QString id) = 0;
    // Copies the live board and its live tiles (new ids, media files copied) into a new own board of the
    // signed-in account, first in its list. Throws BoardNotFoundException.
    virtual QCoro::Task<BoardEntity> duplicateBoard(QString sourceId, QString name,
                                                    std::optional<bool> isTemplate = std::nullopt) = 0;
    // Parallel lists; only changed orders are written.
    virtual QCoro::Task<void> updateBoardOrders(QStringList ids, QList<int> sortOrders) = 0;
    // Moves the boards into the folder (null: out of any folder), all or none. Throws BoardStateException.
    virtual QCoro::Task<void> moveBoardsToFolder(QStringList ids, std::optional<QString> folderId) = 0;
    // Gives the number of rows changed.
    virtual QCoro::Task<qint64> setBoardSyncMode(QString id, BoardSyncMode mode) = 0;
    // Switches every own syncable board among the ids (any state) that has another mode to `mode`, with
    // updatedAt := now, in one transaction: a failure at any board leaves every mode as it was. Gives the ids
    // changed, in the given order.
    virtual QCoro::Task<QStringList> setBoardSyncModes(QStringList ids, BoardSyncMode mode) = 0;
    // Own syncable local-only boards in scope, any state, that still have a lastSyncedAt: their cloud copy has not
    // been confirmed removed. This is the queue of server purges; it changes with the modes, in their transaction.
    virtual QCoro::Task<BoardList> getBoardsAwaitingPurge(std::optional<QString> accountId) = 0;
    // The backend confirmed these cloud copies removed: for each board whose lastSyncedAt is still the given one,
    // lastSyncedAt and serverRevisionUs := null, in one transaction. Gives the ids changed.
    virtual QCoro::Task<QStringList> markCloudCopiesRemoved(std::vector<std::pair<QString, Timestamp>> copies) = 0;

    // Sync.
    virtual QCoro::Task<BoardList> getDirtySyncableBoards(std::optional<QString> accountId) = 0;
    virtual QCoro::Task<BoardList> getDirtyManagedBoards(QString recipientId, std::optional<QString> accountId) = 0;
    virtual QCoro::Task<BoardList> getMirrorsByRole(QString role, std::optional<QString> accountId,
                                                    std::optional<QString> counterpartUserId = std::nullopt) = 0;
    virtual QCoro::Task<BoardList> getBuiltinMirrors() = 0;
    // Stores a pulled board live with its tiles, in one transaction; its local tiles missing from the pull are
    // soft-deleted. A pulled tile whose id belongs to another local board is skipped (and logged), never moved.
    // A local board of the same id that belongs to an account other than the signed-in one is never overwritten:
    // throws BoardOfAnotherAccountException and writes nothing.
    virtual QCoro::Task<void> materializeSyncedBoard(BoardEntity board, std::vector<TileEntity> tiles,
                                                     SyncedBoardStamp stamp) = 0;
    // deletedAt, updatedAt and lastSyncedAt := at; the tiles stay.
    virtual QCoro::Task<void> applyServerTombstone(QString id, Timestamp at) = 0;
    // The same, in one statement, only on a live row of the kind that the signed-in account may touch
    // (syncMayTouch). Gives whether the row was deleted.
    virtual QCoro::Task<bool> applyServerTombstoneTo(QString id, Timestamp at, SyncedBoardKind kind) = 0;
    virtual QCoro::Task<qint64> claimLooseBoards(QString accountId) = 0;
    virtual QCoro::Task<void> purgeLegacyPackBoards() = 0;
    virtual QCoro::Task<void> purgeUnstampedMirrors() = 0;
};

}  // namespace tovaka
