#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

#include "data/database/database.h"
#include "data/database/table_schema.h"
#include "data/database/watched_query.h"

namespace tovaka {

// The user_settings table under the single-row rule: the settings row is the first row by created_at
// ascending. Every read takes that row; any further rows are never read or changed here.
//
// Each operation comes as a static synchronous form over a connection, to be composed inside one job, and as
// an asynchronous form on the database's worker. Writes pass the table's write check first.
class UserSettingsDao {
public:
    // The database must outlive the DAO.
    explicit UserSettingsDao(Database* db) : db_(db) {}

    Database* database() const { return db_; }

    static std::optional<Row> getSettings(SqlConnection& c);
    // The settings row; when there is none, inserts `row` first and reads it back. Run it in a transaction so
    // that two first reads cannot both insert.
    static Row ensureSettings(SqlConnection& c, const RowValues& row);
    // Inserts the given columns, or on an existing id updates those columns of that row.
    static void upsertSettings(SqlConnection& c, const RowValues& row);
    // Replaces the settings row by `change` of it and gives the row as stored. Throws DatabaseException when
    // there is no settings row. Run it in a transaction so that no other write lands between read and write.
    static Row patchSettings(SqlConnection& c, const std::function<RowValues(const Row&)>& change);

    QCoro::Task<std::optional<Row>> getSettings();
    // The settings row (or none) now and after every change to user_settings.
    WatchedQuery<std::optional<Row>> watchSettings() const;
    // One transaction.
    QCoro::Task<Row> ensureSettings(RowValues row);
    QCoro::Task<> upsertSettings(RowValues row);
    // One transaction; `change` runs on the database worker and must only compute.
    QCoro::Task<Row> patchSettings(std::function<RowValues(const Row&)> change);

private:
    Database* db_;
};

}  // namespace tovaka
