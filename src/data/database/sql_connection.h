#pragma once

#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/database/sql_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tovaka {

// The rows of one query, with their column names.
struct SqlResult {
    std::vector<std::string> columns;
    std::vector<std::vector<SqlValue>> rows;

    int columnIndex(std::string_view name) const;
    bool empty() const { return rows.empty(); }
};

// One open SQLite connection. Used only on its database's worker thread.
class SqlConnection {
public:
    explicit SqlConnection(sqlite3* db);  // takes ownership
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Runs one statement with bound parameters and returns its rows. Throws DatabaseException.
    SqlResult query(std::string_view sql, const std::vector<SqlValue>& params = {});
    // Runs one statement that returns no rows; gives the number of rows it changed.
    qint64 execute(std::string_view sql, const std::vector<SqlValue>& params = {});
    // Runs SQL text without parameters, possibly several statements.
    void executeScript(std::string_view sql);
    qint64 lastInsertRowId() const;
    // The first column of the first row, or null.
    SqlValue scalar(std::string_view sql, const std::vector<SqlValue>& params = {});

    int userVersion();
    void setUserVersion(int version);

    bool inTransaction() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3_stmt* prepare(std::string_view sql);
    void bind(sqlite3_stmt* stmt, const std::vector<SqlValue>& params);
    [[noreturn]] void fail(int code, std::string_view what);

    sqlite3* db_;
    // Prepared statements by SQL text: the same few statements run over and over.
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace tovaka
