/*
 * Reads, clears and batch-fills word_entries, with static forms on a connection and async forms
 * queued on db_. Only insertAll's async form runs in a transaction.
 */
#include "data/database/daos/word_entries_dao.h"

#include "data/database/tables/word_entries_table.h"

namespace tovaka {

std::optional<Row> WordEntriesDao::firstEntry(SqlConnection& c) {
    // No ORDER BY, so which row comes back is not specified; callers can rely only on whether a
    // row exists.
    static const std::string sql = wordEntriesTable().selectAll() + " LIMIT 1";
    std::vector<Row> rows = rowsOf(wordEntriesTable(), c.query(sql));
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

void WordEntriesDao::deleteAll(SqlConnection& c) { c.execute(R"(DELETE FROM "word_entries")"); }

void WordEntriesDao::insertAll(SqlConnection& c, const std::vector<RowValues>& rows) {
    // All rows are checked before any insert, so one refused row leaves the table as it was.
    for (const RowValues& row : rows) checkWrite(row, WriteMode::insert);
    std::vector<SqlValue> params;
    for (const RowValues& row : rows) {
        const std::string sql = insertSql(row, params);
        c.execute(sql, params);
    }
}

QCoro::Task<std::optional<Row>> WordEntriesDao::firstEntry() {
    return db_->run<std::optional<Row>>([](SqlConnection& c) { return firstEntry(c); });
}

QCoro::Task<> WordEntriesDao::deleteAll() {
    return db_->run<void>([](SqlConnection& c) { deleteAll(c); });
}

QCoro::Task<> WordEntriesDao::insertAll(std::vector<RowValues> rows) {
    // One transaction for the batch, so a failing insert rolls back the rows before it.
    return db_->transaction<void>([rows = std::move(rows)](SqlConnection& c) { insertAll(c, rows); });
}

}  // namespace tovaka
