/*
 * Keeps each board's undo history in undo_entries as one sequence-numbered list split by
 * is_applied. Applied rows form the undo stack, whose top is the highest number, and unapplied
 * rows form the redo stack, whose top is the lowest. Recording drops the redo rows, appends at one
 * past the highest number, then trims the board to kMaxEntriesPerBoard. markApplied and
 * markUnapplied move a row between the stacks by flipping only its is_applied flag. The async
 * forms queue the statics on db_, and recordEntry alone runs them in a transaction.
 */
#include "data/database/daos/undo_dao.h"

#include "data/database/tables/undo_entries_table.h"

namespace tovaka {

namespace {

// Shared by getUndoTop and getRedoTop, whose statements take the board id as their only parameter.
std::optional<Row> firstRow(SqlConnection& c, const std::string& sql, const QString& boardId) {
    std::vector<Row> rows = rowsOf(undoEntriesTable(), c.query(sql, {sqlText(boardId)}));
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Only id and is_applied are set, so updateSql writes that single column to the row with this id.
void setApplied(SqlConnection& c, const QString& id, bool applied) {
    RowValues v(undoEntriesTable());
    v.set(undo_col::id, sqlText(id)).set(undo_col::isApplied, sqlBool(applied));
    checkWrite(v, WriteMode::update);
    std::vector<SqlValue> params;
    const std::string sql = updateSql(v, params);
    c.execute(sql, params);
}

}  // namespace

UndoDao::EntryFactory UndoDao::factoryFor(const UndoRecord& record) {
    // The snapshots are turned into JSON text here, on the calling thread, so the lambda captures
    // only strings and plain values.
    const QString beforeText = record.before.toJsonString();
    const QString afterText = record.after.toJsonString();
    // Every field is copied in; only the sequence number is supplied later, by recordEntry.
    return [id = record.id, boardId = record.boardId, actionType = record.actionType, actionLabel = record.actionLabel,
            beforeText, afterText, createdAt = record.createdAt](qint64 sequence) {
        RowValues row(undoEntriesTable());
        row.set(undo_col::id, sqlText(id))
            .set(undo_col::boardId, sqlText(boardId))
            .set(undo_col::sequenceNumber, sqlInt(sequence))
            .set(undo_col::actionType, sqlText(actionType))
            .set(undo_col::actionLabel, sqlText(actionLabel))
            .set(undo_col::beforeSnapshot, sqlText(beforeText))
            .set(undo_col::afterSnapshot, sqlText(afterText))
            .set(undo_col::createdAt, sqlTime(createdAt));
        return row;
    };
}

void UndoDao::recordEntry(SqlConnection& c, const QString& boardId, const EntryFactory& makeEntry) {
    // Clearing comes before nextSequence, so the new number follows the highest entry left. With 1
    // to 3 applied and 4 to 5 undone, 4 and 5 are deleted and the new entry gets 4.
    clearRedoStack(c, boardId);
    const qint64 n = nextSequence(c, boardId);
    insertEntry(c, makeEntry(n));
    // Trimming comes after the insert, so the new entry is counted and the oldest entry is the one
    // dropped.
    trimHistory(c, boardId);
}

void UndoDao::clearRedoStack(SqlConnection& c, const QString& boardId) {
    c.execute(R"(DELETE FROM "undo_entries" WHERE "board_id" = ? AND "is_applied" = 0)", {sqlText(boardId)});
}

qint64 UndoDao::nextSequence(SqlConnection& c, const QString& boardId) {
    const SqlValue top = c.scalar(
        R"(SELECT "sequence_number" FROM "undo_entries" WHERE "board_id" = ? ORDER BY "sequence_number" DESC LIMIT 1)",
        {sqlText(boardId)});
    // No entry, or a non-integer value, leaves `top` without a qint64, and the first number is 1.
    if (const auto* n = std::get_if<qint64>(&top)) return *n + 1;
    return 1;
}

void UndoDao::insertEntry(SqlConnection& c, const RowValues& entry) {
    checkWrite(entry, WriteMode::insert);
    std::vector<SqlValue> params;
    const std::string sql = insertSql(entry, params);
    c.execute(sql, params);
}

void UndoDao::trimHistory(SqlConnection& c, const QString& boardId) {
    const SqlValue count =
        c.scalar(R"(SELECT COUNT("id") FROM "undo_entries" WHERE "board_id" = ?)", {sqlText(boardId)});
    const auto* n = std::get_if<qint64>(&count);
    // A count that is missing or at most 200 needs no deletion. With 201 entries, the one with the
    // lowest sequence number is deleted.
    if (!n || *n <= kMaxEntriesPerBoard) return;
    // The board id is bound twice because both the outer DELETE and the inner SELECT filter by
    // board.
    c.execute(R"(DELETE FROM "undo_entries" WHERE "board_id" = ? AND "id" NOT IN )"
              R"((SELECT "id" FROM "undo_entries" WHERE "board_id" = ? ORDER BY "sequence_number" DESC LIMIT ?))",
              {sqlText(boardId), sqlText(boardId), sqlInt(kMaxEntriesPerBoard)});
}

std::optional<Row> UndoDao::getUndoTop(SqlConnection& c, const QString& boardId) {
    static const std::string sql = "SELECT " + undoEntriesTable().selectList() +
                                   R"( FROM "undo_entries" WHERE "board_id" = ? AND "is_applied" = 1)"
                                   R"( ORDER BY "sequence_number" DESC LIMIT 1)";
    return firstRow(c, sql, boardId);
}

std::optional<Row> UndoDao::getRedoTop(SqlConnection& c, const QString& boardId) {
    // Undo unmarks the highest applied entry, which sits just below every undone one. With 1 to 3
    // applied, undo unmarks 3, and 3 is then the lowest undone entry that redo takes.
    static const std::string sql = "SELECT " + undoEntriesTable().selectList() +
                                   R"( FROM "undo_entries" WHERE "board_id" = ? AND "is_applied" = 0)"
                                   R"( ORDER BY "sequence_number" ASC LIMIT 1)";
    return firstRow(c, sql, boardId);
}

void UndoDao::markApplied(SqlConnection& c, const QString& id) { setApplied(c, id, true); }

void UndoDao::markUnapplied(SqlConnection& c, const QString& id) { setApplied(c, id, false); }

UndoRedoState UndoDao::undoRedoState(SqlConnection& c, const QString& boardId) {
    // ?1 binds the single parameter into both subqueries. Each EXISTS yields integer 0 or 1.
    SqlResult r = c.query(R"(SELECT EXISTS (SELECT 1 FROM "undo_entries" WHERE "board_id" = ?1 AND "is_applied" = 0),)"
                          R"( EXISTS (SELECT 1 FROM "undo_entries" WHERE "board_id" = ?1 AND "is_applied" = 1))",
                          {sqlText(boardId)});
    // A SELECT with no FROM always yields exactly one row, so at(0) finds it.
    const auto& row = r.rows.at(0);
    return UndoRedoState{.canRedo = std::get<qint64>(row[0]) != 0, .canUndo = std::get<qint64>(row[1]) != 0};
}

QCoro::Task<> UndoDao::recordEntry(QString boardId, EntryFactory makeEntry) {
    // One transaction makes the clear, insert and trim commit together or not at all, including
    // when the factory throws.
    return db_->transaction<void>([boardId, makeEntry](SqlConnection& c) { recordEntry(c, boardId, makeEntry); });
}

QCoro::Task<> UndoDao::clearRedoStack(QString boardId) {
    return db_->run<void>([boardId](SqlConnection& c) { clearRedoStack(c, boardId); });
}

QCoro::Task<qint64> UndoDao::nextSequence(QString boardId) {
    return db_->run<qint64>([boardId](SqlConnection& c) { return nextSequence(c, boardId); });
}

QCoro::Task<> UndoDao::insertEntry(RowValues entry) {
    return db_->run<void>([entry](SqlConnection& c) { insertEntry(c, entry); });
}

QCoro::Task<> UndoDao::trimHistory(QString boardId) {
    return db_->run<void>([boardId](SqlConnection& c) { trimHistory(c, boardId); });
}

QCoro::Task<std::optional<Row>> UndoDao::getUndoTop(QString boardId) {
    return db_->run<std::optional<Row>>([boardId](SqlConnection& c) { return getUndoTop(c, boardId); });
}

QCoro::Task<std::optional<Row>> UndoDao::getRedoTop(QString boardId) {
    return db_->run<std::optional<Row>>([boardId](SqlConnection& c) { return getRedoTop(c, boardId); });
}

QCoro::Task<> UndoDao::markApplied(QString id) {
    return db_->run<void>([id](SqlConnection& c) { markApplied(c, id); });
}

QCoro::Task<> UndoDao::markUnapplied(QString id) {
    return db_->run<void>([id](SqlConnection& c) { markUnapplied(c, id); });
}

WatchedQuery<UndoRedoState> UndoDao::watchUndoRedoState(QString boardId) const {
    // Reruns undoRedoState whenever undo_entries changes.
    return WatchedQuery<UndoRedoState>(db_, {QStringLiteral("undo_entries")},
                                       [boardId](SqlConnection& c) { return undoRedoState(c, boardId); });
}

}  // namespace tovaka
