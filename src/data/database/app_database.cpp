/*
 * Sets up the generic Database for the program's own file. optionsFor bundles the folder callback,
 * file name, SQLite library, log and schema hooks, and the constructors pass them to the base
 * class. createSchema runs each table's creation script in a fixed order, while upgrades go to the
 * migration code.
 */
#include "data/database/app_database.h"

#include "data/database/database_exception.h"
#include "data/database/migrations.h"
#include "data/database/tables/boards_table.h"
#include "data/database/tables/tiles_table.h"
#include "data/database/tables/undo_entries_table.h"
#include "data/database/tables/user_settings_table.h"
#include "data/database/tables/word_entries_table.h"

namespace tovaka {

namespace {
// The schema hooks are static members, so their plain addresses are stored and no instance is
// needed.
DatabaseOptions optionsFor(const QString& fileName, std::function<QString()> folder, SqliteLibrary* sqlite,
                           DebugLogService* log) {
    DatabaseOptions o;
    o.folder = std::move(folder);
    o.fileName = fileName;
    o.sqlite = sqlite;
    o.log = log;
    o.schema.version = AppDatabase::kSchemaVersion;
    o.schema.create = &AppDatabase::createSchema;
    o.schema.upgrade = &AppDatabase::upgradeSchema;
    return o;
}
}  // namespace

AppDatabase::AppDatabase(std::function<QString()> folder, SqliteLibrary* sqlite, DebugLogService* log, QObject* parent)
    : AppDatabase(QString::fromLatin1(kFileName), std::move(folder), sqlite, log, parent) {}

AppDatabase::AppDatabase(const QString& fileName, std::function<QString()> folder, SqliteLibrary* sqlite,
                         DebugLogService* log, QObject* parent)
    : Database(optionsFor(fileName, std::move(folder), sqlite, log), parent) {}

void AppDatabase::createSchema(SqlConnection& c, const SchemaLog& log) {
    log(QStringLiteral("[DB] onCreate (schema v%1)").arg(kSchemaVersion), QStringLiteral("info"));
    // A failing script is logged with its message and rethrown, so the completion line is never
    // logged for a half-built schema.
    try {
        c.executeScript(boardsTable().createSql());
        c.executeScript(tilesTable().createSql());
        c.executeScript(undoEntriesTable().createSql());
        c.executeScript(userSettingsTable().createSql());
        c.executeScript(wordEntriesTable().createSql());
    } catch (const std::exception& e) {
        log(QStringLiteral("[DB] onCreate failed: %1").arg(QString::fromUtf8(e.what())), QStringLiteral("error"));
        throw;
    }
    log(QStringLiteral("[DB] onCreate complete"), QStringLiteral("info"));
}

void AppDatabase::upgradeSchema(SqlConnection& c, int from, int to, const SchemaLog& log) {
    // The namespace qualifier sends the call to the migration function; unqualified, the name
    // would find this member, which would then call itself.
    tovaka::upgradeSchema(c, from, to, log);
}

// Inside this class, kFileName names the inspect file and hides the base constant, so the same
// schema is created in a separate file.
InspectAppDatabase::InspectAppDatabase(std::function<QString()> folder, SqliteLibrary* sqlite, DebugLogService* log,
                                       QObject* parent)
    : AppDatabase(QString::fromLatin1(kFileName), std::move(folder), sqlite, log, parent) {}

}  // namespace tovaka
