#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/util/timestamp.h"
#include "data/database/table_schema.h"
#include "data/database/watched_query.h"

namespace tovaka {

class Clock;
class Database;
class SqlConnection;

// Optional filters of BoardDao::getMaxSortOrder, to be given by name.
struct BoardSortOrderFilter {
    std::optional<QString> counterpartUserId{};
    std::optional<bool> isTemplate{};
    // Without a role only own boards count; with one, only mirrors of that role.
    std::optional<QString> remoteRole{};
};

// The remote columns that BoardDao::restampMirror writes; a null value clears its column.
struct MirrorStamp {
    std::optional<QString> remoteRole{};
    std::optional<QString> counterpartUserId{};
    std::optional<QString> counterpartEmail{};
    std::optional<QString> accountUserId{};
};

// A board as a push read it: its row and its tiles (any state, by id). Compared at the push's answer to tell
// whether the board changed while it was on its way.
struct BoardPushSnapshot {
    Row board;
    std::vector<Row> tiles;
};

// What the answer to a push did to its board.
enum class PushStamp {
    synced,    // unchanged since the push read it: marked synced
    changed,   // changed meanwhile: marked as having a cloud copy, and still dirty
    leftAlone  // gone, stamped by another sync, or now another kind of board: not touched
};

// Every statement on the boards table. The filters use one vocabulary:
//   live: deleted_at IS NULL; own: remote_role IS NULL; mirror: remote_role IS NOT NULL;
//   template: is_template = 1; locked: is_locked = 1; loose: account_user_id IS NULL;
//   legacy pack board: own with description "tovaka_pack"; built-in pack board: built-in mirror or legacy
//   pack board; syncable own: own, not locked, not a legacy pack board;
//   in scope of account A: loose or of A (no account: every row);
//   dirty: never synced, changed after its last sync, or deleted after it (whole seconds, strictly later).
//
// Each operation comes as a static synchronous form over a connection, so that repositories can compose
// several inside one transaction job, and as an asynchronous form on the database's worker. The static forms
// of the transactional operations (order rewrites, purges) run inside whatever transaction their caller's job
// holds; their asynchronous forms open one. Writes through companions pass the table's write check first.
// Errors propagate unchanged.
class BoardDao {
public:
    static constexpr const char* kLegacyPackDescription = "tovaka_pack";

    // The database and the clock must outlive the DAO.
    BoardDao(Database* db, const Clock& clock);

    Database* database() const { return db_; }
    const Clock& clock() const { return clock_; }

    // --- Reads -------------------------------------------------------------------------------------------
    // Live own boards of every account, templates and locked ones included; sort_order descending.
    static std::vector<Row> getAllBoards(SqlConnection& c);
    QCoro::Task<std::vector<Row>> getAllBoards() const;
    static std::optional<Row> getBoardById(SqlConnection& c, const QString& id);  // live only
    QCoro::Task<std::optional<Row>> getBoardById(QString id) const;
    static std::optional<Row> getBoardByIdAnyState(SqlConnection& c, const QString& id);
    QCoro::Task<std::optional<Row>> getBoardByIdAnyState(QString id) const;
    // Built-in mirrors, any state and account.
    static std::vector<Row> getBuiltinMirrors(SqlConnection& c);
    QCoro::Task<std::vector<Row>> getBuiltinMirrors() const;
    // Any state; the account must match exactly, so a null account matches nothing.
    static std::vector<Row> getMirrorsByRole(SqlConnection& c, const QString& role,
                                             const std::optional<QString>& accountId,
                                             const std::optional<QString>& counterpartUserId = std::nullopt);
    QCoro::Task<std::vector<Row>> getMirrorsByRole(QString role, std::optional<QString> accountId,
                                                   std::optional<QString> counterpartUserId = std::nullopt) const;
    // Dirty syncable own boards in scope, deleted ones included.
    static std::vector<Row> getDirtySyncableBoards(SqlConnection& c, const std::optional<QString>& accountId);
    QCoro::Task<std::vector<Row>> getDirtySyncableBoards(std::optional<QString> accountId) const;
    // Dirty managed mirrors of the recipient in scope, deleted ones included.
    static std::vector<Row> getDirtyManagedBoards(SqlConnection& c, const QString& recipientId,
                                                  const std::optional<QString>& accountId);
    QCoro::Task<std::vector<Row>> getDirtyManagedBoards(QString recipientId, std::optional<QString> accountId) const;
    // The largest sort_order of the matching live rows in scope; 0 when none matches.
    static int getMaxSortOrder(SqlConnection& c, const std::optional<QString>& accountId,
                               const BoardSortOrderFilter& filter = {});
    QCoro::Task<int> getMaxSortOrder(std::optional<QString> accountId, BoardSortOrderFilter filter = {}) const;

    // --- Watched queries (re-run after every committed change to boards) ---------------------------------
    WatchedQuery<std::optional<Row>> watchBoardById(const QString& id) const;
    // Live own user boards (not templates) in scope; sort_order, then created_at, descending.
    WatchedQuery<std::vector<Row>> watchUserBoards(const std::optional<QString>& accountId) const;
    // Live own templates in scope; sort_order descending.
    WatchedQuery<std::vector<Row>> watchTemplateBoards(const std::optional<QString>& accountId) const;
    // Live own boards in scope, templates included; sort_order descending.
    WatchedQuery<std::vector<Row>> watchAllBoards(const std::optional<QString>& accountId) const;
    // Live received mirrors in scope; sort_order, then created_at, descending.
    WatchedQuery<std::vector<Row>> watchReceivedBoards(const std::optional<QString>& accountId) const;
    // Live managed mirrors of the recipient in scope; sort_order, then created_at, descending.
    WatchedQuery<std::vector<Row>> watchManagedBoardsForRecipient(const QString& recipientId,
                                                                  const std::optional<QString>& accountId) const;
    // Live built-in pack boards of any account; sort_order, then created_at, descending.
    WatchedQuery<std::vector<Row>> watchBuiltinPackBoards() const;

    // --- Plain writes ------------------------------------------------------------------------------------
    // Fails on an existing id. Gives the SQLite row id.
    static qint64 insertBoard(SqlConnection& c, const RowValues& board);
    QCoro::Task<qint64> insertBoard(RowValues board) const;
    // Insert, or on an existing id an update of the present columns. Gives the SQLite row id.
    static qint64 upsertBoard(SqlConnection& c, const RowValues& board);
    QCoro::Task<qint64> upsertBoard(RowValues board) const;
    // Update of the present columns of the row with the companion's id. Gives the rows changed.
    static qint64 updateBoard(SqlConnection& c, const RowValues& board);
    // Times are whole seconds: a change stamped in the second a sync stamped the board would be no later than that
    // stamp, and the board would not count as changed. A change is stamped at least a second after the last sync.
    static void markChangedAfterSync(SqlConnection& c, const QString& id);
    QCoro::Task<qint64> updateBoard(RowValues board) const;
    // deleted_at and updated_at := now; the tiles stay.
    static qint64 softDeleteBoard(SqlConnection& c, const QString& id, const Timestamp& now);
    QCoro::Task<qint64> softDeleteBoard(QString id) const;

    // --- Sync stamps -------------------------------------------------------------------------------------
    // last_synced_at on the row (any state); then, when an account is given, a loose user board joins it.
    // Two separate statements.
    static void markBoardSynced(SqlConnection& c, const QString& id, const Timestamp& syncedAt,
                                const std::optional<QString>& accountId = std::nullopt);
    QCoro::Task<void> markBoardSynced(QString id, Timestamp syncedAt,
                                      std::optional<QString> accountId = std::nullopt) const;
    // Rewrites the four remote columns of a mirror; an own board is never changed. Gives the rows changed.
    static qint64 restampMirror(SqlConnection& c, const QString& id, const MirrorStamp& stamp);
    QCoro::Task<qint64> restampMirror(QString id, MirrorStamp stamp) const;
    // Gives every loose syncable own board (any state, templates included) to the account.
    static qint64 claimLooseBoards(SqlConnection& c, const QString& accountId);
    QCoro::Task<qint64> claimLooseBoards(QString accountId) const;
    // Parallel lists; only rows whose stored sort_order differs are written (sort_order and updated_at), so
    // unchanged boards do not become dirty. One transaction. Throws std::invalid_argument on unequal lengths.
    static void updateBoardOrders(SqlConnection& c, const QStringList& ids, const QList<int>& sortOrders,
                                  const Timestamp& now);
    QCoro::Task<void> updateBoardOrders(QStringList ids, QList<int> sortOrders) const;

    // --- Push stamps --------------------------------------------------------------------------------------
    // The board (any state) and its tiles in one read; nothing when there is no row.
    static std::optional<BoardPushSnapshot> readPushSnapshot(SqlConnection& c, const QString& id);
    QCoro::Task<std::optional<BoardPushSnapshot>> readPushSnapshot(QString id) const;
    // The backend accepted the board as `read`, in one transaction. Unchanged since then (its own columns and its
    // tiles; sync bookkeeping aside): markBoardSynced. Changed (an edit made while the push was on its way, even
    // within the same second): last_synced_at := syncedAt, so that its cloud copy is known, and updated_at later
    // than that, so that it stays dirty and the next push sends the edit. Left alone when the row is gone, was
    // stamped by another sync meanwhile (its last_synced_at differs) or changed role, counterpart or account.
    static PushStamp stampPushedBoard(SqlConnection& c, const BoardPushSnapshot& read, const Timestamp& syncedAt,
                                      const std::optional<QString>& accountId);
    QCoro::Task<PushStamp> stampPushedBoard(BoardPushSnapshot read, Timestamp syncedAt,
                                            std::optional<QString> accountId) const;

    // --- Hard purges: one transaction each, deleting tiles, then undo entries, then boards ----------------
    static void purgeBoardHard(SqlConnection& c, const QString& id);
    QCoro::Task<void> purgeBoardHard(QString id) const;
    // Legacy pack boards never synced (any state, any account).
    static void purgeLegacyPackBoards(SqlConnection& c);
    QCoro::Task<void> purgeLegacyPackBoards() const;
    // Loose mirrors other than built-in ones that were synced at least once.
    static void purgeUnstampedMirrors(SqlConnection& c);
    QCoro::Task<void> purgeUnstampedMirrors() const;

    // --- Local-only mode ---------------------------------------------------------------------------------
    // Writes `mode` and updated_at := now on each syncable own board among the ids (any state) whose mode is
    // another; gives the ids changed, in the given order. Run it inside the caller's transaction, so that a
    // failure at any board leaves every mode as it was.
    static QStringList setSyncModes(SqlConnection& c, const QStringList& ids, const QString& mode,
                                    const Timestamp& now);
    // Syncable own local-only boards in scope, any state, that still have a last sync: their cloud copy has not
    // been confirmed removed. The purge queue is this query, so it changes with the modes, in their transaction.
    static std::vector<Row> getBoardsAwaitingPurge(SqlConnection& c, const std::optional<QString>& accountId);
    QCoro::Task<std::vector<Row>> getBoardsAwaitingPurge(std::optional<QString> accountId) const;
    // The cloud copy of the board is gone: last_synced_at and server_revision_us := NULL, only while its
    // last_synced_at is still `syncedAt` (a push that landed since made a new copy). Gives the rows changed.
    static qint64 clearCloudCopy(SqlConnection& c, const QString& id, const Timestamp& syncedAt);

private:
    Database* db_;
    const Clock& clock_;
};

}  // namespace tovaka
