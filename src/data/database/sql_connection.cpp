/*
 * Wraps one open SQLite handle and moves SqlValue data in and out of it. query and execute both
 * prepare the SQL text through a cache keyed by that exact text, bind every parameter, step to the
 * end and reset, so a cached statement is left idle whether they return or throw. Errors become
 * DatabaseException with SQLite's own message and code. executeScript goes around the cache
 * through sqlite3_exec for text holding several statements, and scalar and userVersion are built
 * on query.
 */
#include "data/database/sql_connection.h"

#include <sqlite3.h>

#include "data/database/database_exception.h"

namespace tovaka {

// Linear scan returning the first match, e.g. columns {"id", "name"} and "name" give 1; an unknown
// name gives -1.
int SqlResult::columnIndex(std::string_view name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == name) return static_cast<int>(i);
    return -1;
}

SqlConnection::SqlConnection(sqlite3* db) : db_(db) {}

SqlConnection::~SqlConnection() {
    // Statements are finalized before the handle is closed, so close_v2 has no open statement left
    // and can close at once instead of deferring.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    if (db_) sqlite3_close_v2(db_);
}

// The text comes out as "<what>: <SQLite's last error message> (code <code>)", e.g. "prepare: ...
// (code 1)"; always throws.
void SqlConnection::fail(int code, std::string_view what) {
    const QString message = QStringLiteral("%1: %2 (code %3)")
                                .arg(QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size())),
                                     QString::fromUtf8(sqlite3_errmsg(db_)))
                                .arg(code);
    throw DatabaseException(message, code);
}

// A cache hit is reset so it can run again, and its bindings are cleared so no value from the
// previous run remains. Texts that differ only in spacing are separate entries.
sqlite3_stmt* SqlConnection::prepare(std::string_view sql) {
    std::string key(sql);
    if (auto it = cache_.find(key); it != cache_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in the text is compiled; the tail pointer is ignored, so anything
    // after it never runs. PERSISTENT tells SQLite the statement will be kept and reused.
    const int rc =
        sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    // fail throws, so a text that does not compile is never cached.
    if (rc != SQLITE_OK) fail(rc, "prepare");
    cache_.emplace(std::move(key), stmt);
    return stmt;
}

void SqlConnection::bind(sqlite3_stmt* stmt, const std::vector<SqlValue>& params) {
    // The count must match exactly: one "?" with two values throws before anything is bound.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
        throw DatabaseException(QStringLiteral("statement expects %1 parameters, got %2")
                                    .arg(sqlite3_bind_parameter_count(stmt))
                                    .arg(params.size()));
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1.
        const int idx = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        const SqlValue& v = params[i];
        if (isNull(v)) {
            rc = sqlite3_bind_null(stmt, idx);
        } else if (auto* n = std::get_if<qint64>(&v)) {
            rc = sqlite3_bind_int64(stmt, idx, *n);
        } else if (auto* d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(stmt, idx, *d);
        } else if (auto* s = std::get_if<QString>(&v)) {
            const QByteArray utf8 = s->toUtf8();
            // utf8 is destroyed at the end of this branch; SQLITE_TRANSIENT makes SQLite copy the
            // bytes first. The byte length is passed, so embedded zero bytes are kept.
            rc = sqlite3_bind_text(stmt, idx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        } else if (auto* b = std::get_if<QByteArray>(&v)) {
            rc = sqlite3_bind_blob(stmt, idx, b->constData(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) fail(rc, "bind");
    }
}

SqlResult SqlConnection::query(std::string_view sql, const std::vector<SqlValue>& params) {
    sqlite3_stmt* stmt = prepare(sql);
    bind(stmt, params);
    SqlResult result;
    // The column names are read once, before stepping, and are the same for every row.
    const int n = sqlite3_column_count(stmt);
    result.columns.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) result.columns.emplace_back(sqlite3_column_name(stmt, i));
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            // Reset first so the cached statement is not left half-run; fail then reads the
            // connection's error message.
            sqlite3_reset(stmt);
            fail(rc, "step");
        }
        std::vector<SqlValue> row;
        row.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // The value is mapped by its storage class in this row, not by the column's declared
            // type, so one column can give different alternatives from row to row; NULL falls to
            // the default case.
            switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    row.emplace_back(static_cast<qint64>(sqlite3_column_int64(stmt, i)));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(stmt, i));
                    break;
                case SQLITE_TEXT:
                    // The text is fetched before its byte count, the order SQLite asks for.
                    row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                                       sqlite3_column_bytes(stmt, i)));
                    break;
                case SQLITE_BLOB:
                    row.emplace_back(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                                                sqlite3_column_bytes(stmt, i)));
                    break;
                default:
                    row.emplace_back(nullptr);
            }
        }
        result.rows.push_back(std::move(row));
    }
    // Leaves the statement idle, so it does not stay open between uses.
    sqlite3_reset(stmt);
    return result;
}

qint64 SqlConnection::execute(std::string_view sql, const std::vector<SqlValue>& params) {
    sqlite3_stmt* stmt = prepare(sql);
    bind(stmt, params);
    int rc;
    // Any returned rows are discarded; the loop stops on DONE or on an error code.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) fail(rc, "step");
    // Reports the rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
    return sqlite3_changes64(db_);
}

void SqlConnection::executeScript(std::string_view sql) {
    const std::string text(sql);
    char* err = nullptr;
    // Runs each statement in turn and stops at the first error; statements already run stay
    // applied unless the text wraps them in a transaction.
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // sqlite3_exec's own message is preferred; sqlite3_free does nothing when err is null.
        const QString message = QString::fromUtf8(err ? err : sqlite3_errmsg(db_));
        sqlite3_free(err);
        throw DatabaseException(message, rc);
    }
}

qint64 SqlConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

SqlValue SqlConnection::scalar(std::string_view sql, const std::vector<SqlValue>& params) {
    SqlResult r = query(sql, params);
    // No row, or a row with no columns, gives null, the same value as a NULL result.
    if (r.rows.empty() || r.rows.front().empty()) return nullptr;
    return r.rows.front().front();
}

int SqlConnection::userVersion() {
    const SqlValue v = scalar("PRAGMA user_version");
    // Any result that is not an integer reads as version 0.
    return std::holds_alternative<qint64>(v) ? static_cast<int>(std::get<qint64>(v)) : 0;
}

// executeScript binds nothing, so the version is written into the text as decimal digits.
void SqlConnection::setUserVersion(int version) { executeScript("PRAGMA user_version = " + std::to_string(version)); }

// SQLite leaves autocommit mode only while an explicit transaction is open.
bool SqlConnection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

}  // namespace tovaka
