#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "data/database/database.h"
#include "data/database/table_schema.h"
#include "data/database/watched_query.h"
#include "domain/models/undo_record.h"

namespace tovaka {

// Whether a board has an entry to redo and one to undo.
struct UndoRedoState {
    bool canRedo = false;
    bool canUndo = false;

    bool operator==(const UndoRedoState&) const = default;
};

// The undo history of boards (table undo_entries). Per board, applied entries always have lower sequence
// numbers than undone ones, and after a record at most kMaxEntriesPerBoard entries remain.
class UndoDao {
public:
    static constexpr int kMaxEntriesPerBoard = 200;

    // Makes the new row from its sequence number. Runs on the database worker: capture values only.
    using EntryFactory = std::function<RowValues(qint64 sequenceNumber)>;

    explicit UndoDao(Database* db) : db_(db) {}

    // The factory of the record's row. The snapshots become JSON text here, on the calling thread.
    static EntryFactory factoryFor(const UndoRecord& record);

    Database* database() const { return db_; }

    // Synchronous forms, to be composed inside one job.
    // Drops the board's undone entries, inserts the row made for the next sequence number and trims the history.
    // Run it inside a transaction: a failure of any step (the factory's included) must leave nothing done.
    static void recordEntry(SqlConnection& c, const QString& boardId, const EntryFactory& makeEntry);
    static void clearRedoStack(SqlConnection& c, const QString& boardId);
    // One more than the board's highest sequence number, applied or not; 1 for a board without entries.
    static qint64 nextSequence(SqlConnection& c, const QString& boardId);
    static void insertEntry(SqlConnection& c, const RowValues& entry);
    // Keeps the board's newest kMaxEntriesPerBoard entries by sequence number.
    static void trimHistory(SqlConnection& c, const QString& boardId);
    // The applied entry with the highest sequence number.
    static std::optional<Row> getUndoTop(SqlConnection& c, const QString& boardId);
    // The undone entry with the lowest sequence number.
    static std::optional<Row> getRedoTop(SqlConnection& c, const QString& boardId);
    static void markApplied(SqlConnection& c, const QString& id);
    static void markUnapplied(SqlConnection& c, const QString& id);
    static UndoRedoState undoRedoState(SqlConnection& c, const QString& boardId);

    // Asynchronous forms. recordEntry runs as one transaction; the others are single statements.
    QCoro::Task<> recordEntry(QString boardId, EntryFactory makeEntry);
    QCoro::Task<> clearRedoStack(QString boardId);
    QCoro::Task<qint64> nextSequence(QString boardId);
    QCoro::Task<> insertEntry(RowValues entry);
    QCoro::Task<> trimHistory(QString boardId);
    QCoro::Task<std::optional<Row>> getUndoTop(QString boardId);
    QCoro::Task<std::optional<Row>> getRedoTop(QString boardId);
    QCoro::Task<> markApplied(QString id);
    QCoro::Task<> markUnapplied(QString id);
    WatchedQuery<UndoRedoState> watchUndoRedoState(QString boardId) const;

private:
    Database* db_;
};

}  // namespace tovaka
