/*
 * Builds and runs the SQL for the boards table, and for the tiles and undo entries keyed by board
 * id, by joining the fixed predicate texts below through the Where builder. Each operation has a
 * static form over a SqlConnection, so callers can chain several in one transaction. It also has
 * an asynchronous twin that captures its arguments by value and hands the static form to the
 * Database's run, or to its transaction for order rewrites, push stamps and purges. Watched
 * queries reuse the same selectors and name only the boards table as their trigger. Content writes
 * end with markChangedAfterSync, so an edit in a sync's own second still reads as dirty, and
 * pushes pair readPushSnapshot with a later stampPushedBoard.
 */
#include "data/database/daos/board_dao.h"

#include <QHash>
#include <stdexcept>

#include "data/database/database.h"
#include "data/database/tables/boards_table.h"
#include "data/database/tables/tiles_table.h"
#include "domain/entities/entity_limits.h"
#include "platform/clock.h"

namespace tovaka {

namespace {

// Predicates of the board vocabulary. Fixed texts only: every value from a caller is bound.
constexpr const char* kLive = R"("deleted_at" IS NULL)";
constexpr const char* kOwn = R"("remote_role" IS NULL)";
// The IS NULL branch is needed because NOT applied to a NULL comparison is NULL, which would drop
// every board without a description.
constexpr const char* kNotLegacyPack = R"(("description" IS NULL OR NOT ("description" = 'tovaka_pack')))";
constexpr const char* kSyncableOwn =
    R"("remote_role" IS NULL AND "is_locked" = 0 AND ("description" IS NULL OR NOT ("description" = 'tovaka_pack')))";
// Worked cases: never synced is dirty; last_synced_at 100 with updated_at 100 is clean, with 101
// dirty; deleted_at 101 after a sync at 100 is dirty even if updated_at stayed 100.
constexpr const char* kDirty =
    R"((("last_synced_at" IS NULL OR "updated_at" > "last_synced_at") OR )"
    R"(("deleted_at" IS NOT NULL AND ("last_synced_at" IS NULL OR "deleted_at" > "last_synced_at"))))";
// Matches built-in mirrors of any account, and own boards still carrying the legacy pack
// description.
constexpr const char* kBuiltinPack =
    R"(("remote_role" = 'builtin' OR ("remote_role" IS NULL AND "description" = 'tovaka_pack')))";
// A legacy pack board that never reached the backend, so deleting it loses no cloud copy's link.
constexpr const char* kLegacyUnsynced =
    R"("description" = 'tovaka_pack' AND "remote_role" IS NULL AND "last_synced_at" IS NULL)";
// Loose mirrors other than built-in ones that carry a last sync, whatever their deleted state.
constexpr const char* kStampedLooseMirror =
    R"("remote_role" IS NOT NULL AND "remote_role" <> 'builtin' AND "account_user_id" IS NULL AND )"
    R"("last_synced_at" IS NOT NULL)";

// created_at breaks ties between equal sort_order values; kBySort leaves ties in SQLite's
// unspecified order.
constexpr const char* kBySortThenCreated = R"("sort_order" DESC, "created_at" DESC)";
constexpr const char* kBySort = R"("sort_order" DESC)";

// A WHERE clause of AND-joined conditions with their bound values.
struct Where {
    std::string sql;
    std::vector<SqlValue> params;

    // Each condition is parenthesised so an OR inside it, as in inScope, cannot bind across the
    // AND joins.
    Where& add(std::string_view condition) {
        if (!sql.empty()) sql += " AND ";
        sql += "(";
        sql += condition;
        sql += ")";
        return *this;
    }
    // Values are appended in call order, so conditions must be added in the same order as their
    // placeholders appear in the joined text.
    Where& add(std::string_view condition, SqlValue value) {
        add(condition);
        params.push_back(std::move(value));
        return *this;
    }
    // Loose rows are in every account's scope; without an account every row is.
    Where& inScope(const std::optional<QString>& accountId) {
        // With no account nothing is added, so the scope filter vanishes rather than matching
        // NULL.
        if (accountId) add(R"("account_user_id" IS NULL OR "account_user_id" = ?)", *accountId);
        return *this;
    }
};

// An empty Where gives a query with no WHERE, returning every row; a null orderBy leaves row order
// to SQLite.
std::vector<Row> selectBoards(SqlConnection& c, const Where& where, const char* orderBy = nullptr) {
    std::string sql = boardsTable().selectAll();
    if (!where.sql.empty()) sql += " WHERE " + where.sql;
    if (orderBy) sql += std::string(" ORDER BY ") + orderBy;
    return rowsOf(boardsTable(), c.query(sql, where.params));
}

// Takes the rows by value so the first one can be moved out rather than copied; any further rows
// are dropped.
std::optional<Row> firstOf(std::vector<Row> rows) {
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// The delete order of every purge: tiles, then undo entries, then boards.
void purgeWhere(SqlConnection& c, const std::string& boardCondition, const std::vector<SqlValue>& params) {
    // The id subquery is repeated inside each statement, so params must bind exactly one copy of
    // the condition. Boards go last because the first two deletes find their targets through the
    // boards rows.
    const std::string ids = R"(SELECT "id" FROM "boards" WHERE )" + boardCondition;
    c.execute(R"(DELETE FROM "tiles" WHERE "board_id" IN ()" + ids + ")", params);
    c.execute(R"(DELETE FROM "undo_entries" WHERE "board_id" IN ()" + ids + ")", params);
    c.execute(R"(DELETE FROM "boards" WHERE )" + boardCondition, params);
}

}  // namespace

// Only a pointer and a reference are stored; the DAO owns neither.
BoardDao::BoardDao(Database* db, const Clock& clock) : db_(db), clock_(clock) {}

// --- Reads ----------------------------------------------------------------------------------------------

std::vector<Row> BoardDao::getAllBoards(SqlConnection& c) {
    // No inScope call, so boards of every account are returned.
    return selectBoards(c, Where().add(kLive).add(kOwn), kBySort);
}

QCoro::Task<std::vector<Row>> BoardDao::getAllBoards() const {
    return db_->run<std::vector<Row>>([](SqlConnection& c) { return getAllBoards(c); });
}

std::optional<Row> BoardDao::getBoardById(SqlConnection& c, const QString& id) {
    return firstOf(selectBoards(c, Where().add(R"("id" = ?)", id).add(kLive)));
}

QCoro::Task<std::optional<Row>> BoardDao::getBoardById(QString id) const {
    return db_->run<std::optional<Row>>([id](SqlConnection& c) { return getBoardById(c, id); });
}

std::optional<Row> BoardDao::getBoardByIdAnyState(SqlConnection& c, const QString& id) {
    return firstOf(selectBoards(c, Where().add(R"("id" = ?)", id)));
}

QCoro::Task<std::optional<Row>> BoardDao::getBoardByIdAnyState(QString id) const {
    return db_->run<std::optional<Row>>([id](SqlConnection& c) { return getBoardByIdAnyState(c, id); });
}

std::vector<Row> BoardDao::getBuiltinMirrors(SqlConnection& c) {
    return selectBoards(c, Where().add(R"("remote_role" = 'builtin')"));
}

QCoro::Task<std::vector<Row>> BoardDao::getBuiltinMirrors() const {
    return db_->run<std::vector<Row>>([](SqlConnection& c) { return getBuiltinMirrors(c); });
}

std::vector<Row> BoardDao::getMirrorsByRole(SqlConnection& c, const QString& role,
                                            const std::optional<QString>& accountId,
                                            const std::optional<QString>& counterpartUserId) {
    Where w;
    // sqlOptionalText binds NULL for a missing account, and "= NULL" is never true in SQL, hence
    // no match.
    w.add(R"("remote_role" = ?)", role).add(R"("account_user_id" = ?)", sqlOptionalText(accountId));
    if (counterpartUserId) w.add(R"("remote_counterpart_user_id" = ?)", *counterpartUserId);
    return selectBoards(c, w);
}

QCoro::Task<std::vector<Row>> BoardDao::getMirrorsByRole(QString role, std::optional<QString> accountId,
                                                         std::optional<QString> counterpartUserId) const {
    return db_->run<std::vector<Row>>([role, accountId, counterpartUserId](SqlConnection& c) {
        return getMirrorsByRole(c, role, accountId, counterpartUserId);
    });
}

std::vector<Row> BoardDao::getDirtySyncableBoards(SqlConnection& c, const std::optional<QString>& accountId) {
    // Placeholder order: kSyncableOwn has none, inScope binds the account, kDirty has none.
    return selectBoards(c, Where().add(kSyncableOwn).inScope(accountId).add(kDirty));
}

QCoro::Task<std::vector<Row>> BoardDao::getDirtySyncableBoards(std::optional<QString> accountId) const {
    return db_->run<std::vector<Row>>([accountId](SqlConnection& c) { return getDirtySyncableBoards(c, accountId); });
}

std::vector<Row> BoardDao::getDirtyManagedBoards(SqlConnection& c, const QString& recipientId,
                                                 const std::optional<QString>& accountId) {
    return selectBoards(c, Where()
                               .add(R"("remote_role" = 'managed')")
                               .add(R"("remote_counterpart_user_id" = ?)", recipientId)
                               .inScope(accountId)
                               .add(kDirty));
}

QCoro::Task<std::vector<Row>> BoardDao::getDirtyManagedBoards(QString recipientId,
                                                              std::optional<QString> accountId) const {
    return db_->run<std::vector<Row>>(
        [recipientId, accountId](SqlConnection& c) { return getDirtyManagedBoards(c, recipientId, accountId); });
}

int BoardDao::getMaxSortOrder(SqlConnection& c, const std::optional<QString>& accountId,
                              const BoardSortOrderFilter& filter) {
    Where w;
    // kLive is always added, so w.sql is never empty and the WHERE keyword below is always
    // followed by a condition.
    w.add(kLive);
    if (filter.remoteRole)
        w.add(R"("remote_role" = ?)", *filter.remoteRole);
    else
        w.add(kOwn);
    if (filter.counterpartUserId) w.add(R"("remote_counterpart_user_id" = ?)", *filter.counterpartUserId);
    // The flag is bound through sqlBool to compare with the stored is_template value.
    if (filter.isTemplate) w.add(R"("is_template" = ?)", sqlBool(*filter.isTemplate));
    w.inScope(accountId);
    // MAX over no matching rows yields NULL, which is not a qint64, so the function falls through
    // to 0.
    const SqlValue max = c.scalar(R"(SELECT MAX("sort_order") FROM "boards" WHERE )" + w.sql, w.params);
    // The 64-bit result passes through entity_limits::sortOrder before it is returned as an int.
    if (const auto* v = std::get_if<qint64>(&max)) return entity_limits::sortOrder(*v);
    return 0;
}

QCoro::Task<int> BoardDao::getMaxSortOrder(std::optional<QString> accountId, BoardSortOrderFilter filter) const {
    return db_->run<int>([accountId, filter](SqlConnection& c) { return getMaxSortOrder(c, accountId, filter); });
}

// --- Watched queries ------------------------------------------------------------------------------------

namespace {
// The Where is moved into the lambda so its bound values live as long as the watched query.
// orderBy always points at one of this file's constant texts.
WatchedQuery<std::vector<Row>> watchBoards(Database* db, Where where, const char* orderBy) {
    return WatchedQuery<std::vector<Row>>(
        db, {QStringLiteral("boards")},
        [where = std::move(where), orderBy](SqlConnection& c) { return selectBoards(c, where, orderBy); });
}
}  // namespace

WatchedQuery<std::optional<Row>> BoardDao::watchBoardById(const QString& id) const {
    // Uses the live-only read, so a soft delete makes the watched value empty.
    return WatchedQuery<std::optional<Row>>(db_, {QStringLiteral("boards")},
                                            [id](SqlConnection& c) { return getBoardById(c, id); });
}

WatchedQuery<std::vector<Row>> BoardDao::watchUserBoards(const std::optional<QString>& accountId) const {
    return watchBoards(db_, Where().add(kLive).add(kOwn).add(R"("is_template" = 0)").inScope(accountId),
                       kBySortThenCreated);
}

WatchedQuery<std::vector<Row>> BoardDao::watchTemplateBoards(const std::optional<QString>& accountId) const {
    return watchBoards(db_, Where().add(kLive).add(kOwn).add(R"("is_template" = 1)").inScope(accountId), kBySort);
}

WatchedQuery<std::vector<Row>> BoardDao::watchAllBoards(const std::optional<QString>& accountId) const {
    return watchBoards(db_, Where().add(kLive).add(kOwn).inScope(accountId), kBySort);
}

WatchedQuery<std::vector<Row>> BoardDao::watchReceivedBoards(const std::optional<QString>& accountId) const {
    // No kOwn here: received boards are mirrors, told apart by their role alone.
    return watchBoards(db_, Where().add(R"("remote_role" = 'received')").add(kLive).inScope(accountId),
                       kBySortThenCreated);
}

WatchedQuery<std::vector<Row>> BoardDao::watchManagedBoardsForRecipient(const QString& recipientId,
                                                                        const std::optional<QString>& accountId) const {
    return watchBoards(db_,
                       Where()
                           .add(R"("remote_role" = 'managed')")
                           .add(R"("remote_counterpart_user_id" = ?)", recipientId)
                           .add(kLive)
                           .inScope(accountId),
                       kBySortThenCreated);
}

WatchedQuery<std::vector<Row>> BoardDao::watchBuiltinPackBoards() const {
    // No scope, so pack boards of every account appear together.
    return watchBoards(db_, Where().add(kLive).add(kBuiltinPack), kBySortThenCreated);
}

// --- Plain writes ---------------------------------------------------------------------------------------

qint64 BoardDao::insertBoard(SqlConnection& c, const RowValues& board) {
    // The write check runs first, so a rejected companion throws before any SQL is built or run.
    checkWrite(board, WriteMode::insert);
    std::vector<SqlValue> params;
    // insertSql fills params in step with the placeholders it writes.
    const std::string sql = insertSql(board, params);
    c.execute(sql, params);
    return c.lastInsertRowId();
}

QCoro::Task<qint64> BoardDao::insertBoard(RowValues board) const {
    return db_->run<qint64>([board](SqlConnection& c) { return insertBoard(c, board); });
}

qint64 BoardDao::upsertBoard(SqlConnection& c, const RowValues& board) {
    checkWrite(board, WriteMode::insert);
    std::vector<SqlValue> params;
    const std::string sql = upsertSql(board, params);
    c.execute(sql, params);
    // After the update branch last_insert_rowid() is stale; ask for the row itself.
    const SqlValue rowid = c.scalar(R"(SELECT rowid FROM "boards" WHERE "id" = ?)", {*board.get(boards_col::id)});
    // Falls back to last_insert_rowid only when the lookup returned no integer.
    if (const auto* v = std::get_if<qint64>(&rowid)) return *v;
    return c.lastInsertRowId();
}

QCoro::Task<qint64> BoardDao::upsertBoard(RowValues board) const {
    return db_->run<qint64>([board](SqlConnection& c) { return upsertBoard(c, board); });
}

qint64 BoardDao::updateBoard(SqlConnection& c, const RowValues& board) {
    checkWrite(board, WriteMode::update);
    std::vector<SqlValue> params;
    const std::string sql = updateSql(board, params);
    const qint64 changed = c.execute(sql, params);
    // A change of the board's own, not a sync's stamp (which writes its own sync time).
    const bool ownChange = board.get(boards_col::updatedAt).has_value() && !board.get(boards_col::lastSyncedAt);
    // Only a statement that changed rows and carried its own updated_at without a sync time bumps
    // the stamp.
    if (changed > 0 && ownChange) {
        // The id is used only when the companion holds it as text.
        if (const auto* id = std::get_if<QString>(&*board.get(boards_col::id))) markChangedAfterSync(c, *id);
    }
    return changed;
}

void BoardDao::markChangedAfterSync(SqlConnection& c, const QString& id) {
    // Worked numbers: last_synced_at 100 and updated_at 100 become updated_at 101; updated_at 105
    // or a never-synced row is left as it is.
    c.execute(R"(UPDATE "boards" SET "updated_at" = "last_synced_at" + 1 )"
              R"(WHERE "id" = ? AND "last_synced_at" IS NOT NULL AND "updated_at" <= "last_synced_at")",
              {id});
}

QCoro::Task<qint64> BoardDao::updateBoard(RowValues board) const {
    return db_->run<qint64>([board](SqlConnection& c) { return updateBoard(c, board); });
}

qint64 BoardDao::softDeleteBoard(SqlConnection& c, const QString& id, const Timestamp& now) {
    const qint64 changed = c.execute(R"(UPDATE "boards" SET "deleted_at" = ?, "updated_at" = ? WHERE "id" = ?)",
                                     {sqlTime(now), sqlTime(now), id});
    // deleted_at stays at now, but the bumped updated_at alone is enough to make the row dirty.
    if (changed > 0) markChangedAfterSync(c, id);
    return changed;
}

QCoro::Task<qint64> BoardDao::softDeleteBoard(QString id) const {
    // The time is read on the caller's side before the job is queued, so the worker's delay does
    // not change it.
    const Timestamp now = clock_.now();
    return db_->run<qint64>([id, now](SqlConnection& c) { return softDeleteBoard(c, id, now); });
}

// --- Sync stamps ----------------------------------------------------------------------------------------

void BoardDao::markBoardSynced(SqlConnection& c, const QString& id, const Timestamp& syncedAt,
                               const std::optional<QString>& accountId) {
    // This stamp applies in any state and whatever the board's role or account.
    c.execute(R"(UPDATE "boards" SET "last_synced_at" = ? WHERE "id" = ?)", {sqlTime(syncedAt), id});
    if (!accountId) return;
    // Only a loose user board joins the account: templates stay loose, another account's board stays its.
    c.execute(R"(UPDATE "boards" SET "account_user_id" = ? WHERE "id" = ? AND "account_user_id" IS NULL )"
              R"(AND "is_template" = 0)",
              {*accountId, id});
}

QCoro::Task<void> BoardDao::markBoardSynced(QString id, Timestamp syncedAt, std::optional<QString> accountId) const {
    return db_->run<void>([id, syncedAt, accountId](SqlConnection& c) { markBoardSynced(c, id, syncedAt, accountId); });
}

qint64 BoardDao::restampMirror(SqlConnection& c, const QString& id, const MirrorStamp& stamp) {
    // The WHERE keeps own boards out. A stamp without a role writes NULL, after which the row
    // reads as own and later restamps skip it.
    return c.execute(R"(UPDATE "boards" SET "remote_role" = ?, "remote_counterpart_user_id" = ?, )"
                     R"("remote_counterpart_email" = ?, "account_user_id" = ? )"
                     R"(WHERE "id" = ? AND "remote_role" IS NOT NULL)",
                     {sqlOptionalText(stamp.remoteRole), sqlOptionalText(stamp.counterpartUserId),
                      sqlOptionalText(stamp.counterpartEmail), sqlOptionalText(stamp.accountUserId), id});
}

QCoro::Task<qint64> BoardDao::restampMirror(QString id, MirrorStamp stamp) const {
    return db_->run<qint64>([id, stamp](SqlConnection& c) { return restampMirror(c, id, stamp); });
}

qint64 BoardDao::claimLooseBoards(SqlConnection& c, const QString& accountId) {
    // kOwn, the unlocked check and kNotLegacyPack together equal kSyncableOwn. No kLive, so
    // soft-deleted loose boards move too.
    return c.execute(std::string(R"(UPDATE "boards" SET "account_user_id" = ? WHERE "account_user_id" IS NULL AND )") +
                         kOwn + R"( AND "is_locked" = 0 AND )" + kNotLegacyPack,
                     {accountId});
}

QCoro::Task<qint64> BoardDao::claimLooseBoards(QString accountId) const {
    return db_->run<qint64>([accountId](SqlConnection& c) { return claimLooseBoards(c, accountId); });
}

void BoardDao::updateBoardOrders(SqlConnection& c, const QStringList& ids, const QList<int>& sortOrders,
                                 const Timestamp& now) {
    // Checked before any read or write, so a mismatch changes nothing.
    if (ids.size() != sortOrders.size())
        throw std::invalid_argument("updateBoardOrders: board ids and sort orders differ in length");
    // Compare against the values stored before this call, whatever order the list repeats ids in.
    QHash<QString, qint64> stored;
    for (const QString& id : ids) {
        if (stored.contains(id)) continue;
        const SqlValue v = c.scalar(R"(SELECT "sort_order" FROM "boards" WHERE "id" = ?)", {id});
        // An id with no row, or a non-integer sort_order, is not stored, so the loop below always
        // writes it.
        if (const auto* n = std::get_if<qint64>(&v)) stored.insert(id, *n);
    }
    // Example: ids [a, b, a], orders [3, 2, 5], a stored as 1. Both a entries differ from 1, so a
    // is written 3 then 5, and the last one wins.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto it = stored.constFind(ids[i]);
        if (it != stored.constEnd() && *it == sortOrders[i]) continue;
        c.execute(R"(UPDATE "boards" SET "sort_order" = ?, "updated_at" = ? WHERE "id" = ?)",
                  {sqlInt(sortOrders[i]), sqlTime(now), ids[i]});
        // Bumps updated_at past a sync stamped in the same second as now.
        markChangedAfterSync(c, ids[i]);
    }
}

QCoro::Task<void> BoardDao::updateBoardOrders(QStringList ids, QList<int> sortOrders) const {
    const Timestamp now = clock_.now();
    // A transaction, so a failure part way through leaves every order as it was.
    return db_->transaction<void>(
        [ids, sortOrders, now](SqlConnection& c) { updateBoardOrders(c, ids, sortOrders, now); });
}

// --- Push stamps ----------------------------------------------------------------------------------------

namespace {

// The columns a push does not send and that other sync steps change on their own.
bool isPushBookkeeping(int column) {
    using namespace boards_col;
    return column == lastSyncedAt || column == serverRevisionUs || column == remoteRole ||
           column == remoteCounterpartUserId || column == remoteCounterpartEmail || column == accountUserId ||
           column == syncMode;
}

// updated_at is compared too, so any write that stamped the row counts as a change even when other
// values match.
bool sameBoardContent(const Row& a, const Row& b) {
    for (int column = 0; column < boards_col::count; ++column) {
        if (!isPushBookkeeping(column) && a.at(column) != b.at(column)) return false;
    }
    return true;
}

// Role, counterpart and account decide whose copy the push wrote; a change in any of them means
// the answer no longer applies to this row.
bool sameHolder(const Row& a, const Row& b) {
    using namespace boards_col;
    for (int column : {remoteRole, remoteCounterpartUserId, accountUserId}) {
        if (a.at(column) != b.at(column)) return false;
    }
    return true;
}

// Sorting by id makes the vector comparison in stampPushedBoard independent of storage order.
std::vector<Row> tilesOfBoardById(SqlConnection& c, const QString& boardId) {
    return rowsOf(tilesTable(),
                  c.query(tilesTable().selectAll() + R"( WHERE "board_id" = ? ORDER BY "id")", {boardId}));
}

}  // namespace

std::optional<BoardPushSnapshot> BoardDao::readPushSnapshot(SqlConnection& c, const QString& id) {
    std::optional<Row> board = getBoardByIdAnyState(c, id);
    if (!board) return std::nullopt;
    // Board and tiles are read with the same connection; the async form runs them as one job, not
    // a transaction.
    return BoardPushSnapshot{.board = std::move(*board), .tiles = tilesOfBoardById(c, id)};
}

QCoro::Task<std::optional<BoardPushSnapshot>> BoardDao::readPushSnapshot(QString id) const {
    return db_->run<std::optional<BoardPushSnapshot>>([id](SqlConnection& c) { return readPushSnapshot(c, id); });
}

PushStamp BoardDao::stampPushedBoard(SqlConnection& c, const BoardPushSnapshot& read, const Timestamp& syncedAt,
                                     const std::optional<QString>& accountId) {
    const QString id = read.board.text(boards_col::id);
    const std::optional<Row> now = getBoardByIdAnyState(c, id);
    // last_synced_at serves as a version: if another sync stamped the row since the read, this
    // answer is stale.
    if (!now || now->at(boards_col::lastSyncedAt) != read.board.at(boards_col::lastSyncedAt) ||
        !sameHolder(*now, read.board))
        return PushStamp::leftAlone;
    // Content and the full tile list must both match the snapshot for the board to count as
    // unchanged.
    if (sameBoardContent(*now, read.board) && tilesOfBoardById(c, id) == read.tiles) {
        markBoardSynced(c, id, syncedAt, accountId);
        // What was sent is what the row holds: synced as of its own change time too, which a change made in the
        // second of the previous sync's answer has set a second ahead.
        c.execute(R"(UPDATE "boards" SET "last_synced_at" = MAX("last_synced_at", "updated_at") WHERE "id" = ?)", {id});
        return PushStamp::synced;
    }
    // Times are whole seconds: an edit in the second of the answer would not be later than the stamp.
    markBoardSynced(c, id, syncedAt, accountId);
    // Example: syncedAt at second 200 makes updated_at at least 201 while last_synced_at is 200,
    // so kDirty still selects the row.
    c.execute(R"(UPDATE "boards" SET "updated_at" = MAX("updated_at", ?) WHERE "id" = ?)",
              {sqlInt(syncedAt.secondsSinceEpoch() + 1), id});
    return PushStamp::changed;
}

QCoro::Task<PushStamp> BoardDao::stampPushedBoard(BoardPushSnapshot read, Timestamp syncedAt,
                                                  std::optional<QString> accountId) const {
    // The snapshot is moved into the job rather than copied.
    return db_->transaction<PushStamp>([read = std::move(read), syncedAt, accountId](SqlConnection& c) {
        return stampPushedBoard(c, read, syncedAt, accountId);
    });
}

// --- Hard purges ----------------------------------------------------------------------------------------

void BoardDao::purgeBoardHard(SqlConnection& c, const QString& id) {
    // Same order as purgeWhere, for one id, whatever its state or role.
    c.execute(R"(DELETE FROM "tiles" WHERE "board_id" = ?)", {id});
    c.execute(R"(DELETE FROM "undo_entries" WHERE "board_id" = ?)", {id});
    c.execute(R"(DELETE FROM "boards" WHERE "id" = ?)", {id});
}

QCoro::Task<void> BoardDao::purgeBoardHard(QString id) const {
    return db_->transaction<void>([id](SqlConnection& c) { purgeBoardHard(c, id); });
}

// The predicate has no placeholders, hence the empty value list.
void BoardDao::purgeLegacyPackBoards(SqlConnection& c) { purgeWhere(c, kLegacyUnsynced, {}); }

QCoro::Task<void> BoardDao::purgeLegacyPackBoards() const {
    return db_->transaction<void>([](SqlConnection& c) { purgeLegacyPackBoards(c); });
}

void BoardDao::purgeUnstampedMirrors(SqlConnection& c) { purgeWhere(c, kStampedLooseMirror, {}); }

QCoro::Task<void> BoardDao::purgeUnstampedMirrors() const {
    return db_->transaction<void>([](SqlConnection& c) { purgeUnstampedMirrors(c); });
}

// --- Local-only mode ------------------------------------------------------------------------------------

QStringList BoardDao::setSyncModes(SqlConnection& c, const QStringList& ids, const QString& mode,
                                   const Timestamp& now) {
    // The mode check makes a repeat a no-op. A row whose sync_mode is NULL never matches, because
    // "<>" with NULL is not true.
    const std::string sql = std::string(R"(UPDATE "boards" SET "sync_mode" = ?, "updated_at" = ? )") +
                            R"(WHERE "id" = ? AND "sync_mode" <> ? AND )" + kSyncableOwn;
    QStringList changed;
    for (const QString& id : ids) {
        // An id already changed is skipped; one that did not match is tried again and matches
        // nothing again.
        if (changed.contains(id)) continue;
        if (c.execute(sql, {mode, sqlTime(now), id, mode}) > 0) {
            markChangedAfterSync(c, id);
            changed.append(id);
        }
    }
    return changed;
}

std::vector<Row> BoardDao::getBoardsAwaitingPurge(SqlConnection& c, const std::optional<QString>& accountId) {
    // kSyncableOwn keeps mirrors and locked boards out even when their mode is local-only.
    return selectBoards(c, Where()
                               .add(kSyncableOwn)
                               .add(R"("sync_mode" = 'localOnly')")
                               .add(R"("last_synced_at" IS NOT NULL)")
                               .inScope(accountId));
}

QCoro::Task<std::vector<Row>> BoardDao::getBoardsAwaitingPurge(std::optional<QString> accountId) const {
    return db_->run<std::vector<Row>>([accountId](SqlConnection& c) { return getBoardsAwaitingPurge(c, accountId); });
}

qint64 BoardDao::clearCloudCopy(SqlConnection& c, const QString& id, const Timestamp& syncedAt) {
    // Compare-and-set on last_synced_at: a push stamped after the removal began leaves a different
    // value, so the row is kept.
    return c.execute(R"(UPDATE "boards" SET "last_synced_at" = NULL, "server_revision_us" = NULL )"
                     R"(WHERE "id" = ? AND "last_synced_at" = ?)",
                     {id, sqlTime(syncedAt)});
}

}  // namespace tovaka
