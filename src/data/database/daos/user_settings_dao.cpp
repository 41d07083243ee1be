/*
 * Stores the settings as one row of user_settings, taken as the oldest by created_at with rowid
 * breaking ties. ensureSettings inserts only when no row exists. patchSettings reads the row,
 * passes it to `change`, upserts the result and reads the row back. The async ensure and patch
 * forms each run in one transaction, so the read and the write cannot be split.
 */
#include "data/database/daos/user_settings_dao.h"

#include "data/database/database_exception.h"
#include "data/database/tables/user_settings_table.h"

namespace tovaka {

std::optional<Row> UserSettingsDao::getSettings(SqlConnection& c) {
    // rowid breaks ties between rows created in the same second, so the choice never flips between reads.
    static const std::string sql = userSettingsTable().selectAll() + R"( ORDER BY "created_at" ASC, rowid ASC LIMIT 1)";
    std::vector<Row> rows = rowsOf(userSettingsTable(), c.query(sql));
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

Row UserSettingsDao::ensureSettings(SqlConnection& c, const RowValues& row) {
    // An existing row is returned as stored, and `row` is ignored even when it differs.
    if (std::optional<Row> existing = getSettings(c)) return std::move(*existing);
    checkWrite(row, WriteMode::insert);
    std::vector<SqlValue> params;
    const std::string sql = insertSql(row, params);
    c.execute(sql, params);
    // Read back so the caller gets the row as the database stored it, not `row`.
    std::optional<Row> stored = getSettings(c);
    if (!stored) throw DatabaseException(QStringLiteral("The settings row was not found after its insert"));
    return std::move(*stored);
}

void UserSettingsDao::upsertSettings(SqlConnection& c, const RowValues& row) {
    checkWrite(row, WriteMode::insert);
    std::vector<SqlValue> params;
    const std::string sql = upsertSql(row, params);
    c.execute(sql, params);
}

Row UserSettingsDao::patchSettings(SqlConnection& c, const std::function<RowValues(const Row&)>& change) {
    std::optional<Row> current = getSettings(c);
    if (!current) throw DatabaseException(QStringLiteral("There is no settings row to change"));
    // Whether the upsert updates the settings row or inserts another one depends on the id in
    // change's result.
    upsertSettings(c, change(*current));
    std::optional<Row> stored = getSettings(c);
    if (!stored) throw DatabaseException(QStringLiteral("The settings row was not found after its update"));
    return std::move(*stored);
}

QCoro::Task<std::optional<Row>> UserSettingsDao::getSettings() {
    return db_->run<std::optional<Row>>([](SqlConnection& c) { return getSettings(c); });
}

WatchedQuery<std::optional<Row>> UserSettingsDao::watchSettings() const {
    return WatchedQuery<std::optional<Row>>(db_, {QStringLiteral("user_settings")},
                                            [](SqlConnection& c) { return getSettings(c); });
}

QCoro::Task<Row> UserSettingsDao::ensureSettings(RowValues row) {
    // The row is moved into the lambda, so nothing is copied again when it is queued.
    return db_->transaction<Row>([row = std::move(row)](SqlConnection& c) { return ensureSettings(c, row); });
}

QCoro::Task<> UserSettingsDao::upsertSettings(RowValues row) {
    return db_->run<void>([row = std::move(row)](SqlConnection& c) { upsertSettings(c, row); });
}

QCoro::Task<Row> UserSettingsDao::patchSettings(std::function<RowValues(const Row&)> change) {
    return db_->transaction<Row>([change = std::move(change)](SqlConnection& c) { return patchSettings(c, change); });
}

}  // namespace tovaka
