#pragma once

#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

#include "data/database/database.h"
#include "data/database/table_schema.h"

namespace tovaka {

// The statements run on word_entries: whether it has a row, clearing it, and filling it in one batch.
// Static synchronous forms over a connection, and asynchronous forms on the database's worker.
class WordEntriesDao {
public:
    // The database must outlive the DAO.
    explicit WordEntriesDao(Database* db) : db_(db) {}

    Database* database() const { return db_; }

    // Any one row (all columns), or none when the table is empty.
    static std::optional<Row> firstEntry(SqlConnection& c);
    static void deleteAll(SqlConnection& c);
    // Checks every row before the first insert, so a refused row leaves the table untouched; then one plain
    // insert per row, in order. Run it in a transaction so that a failing statement undoes the whole batch.
    static void insertAll(SqlConnection& c, const std::vector<RowValues>& rows);

    QCoro::Task<std::optional<Row>> firstEntry();
    QCoro::Task<> deleteAll();
    // The whole batch in one request and one transaction.
    QCoro::Task<> insertAll(std::vector<RowValues> rows);

private:
    Database* db_;
};

}  // namespace tovaka
