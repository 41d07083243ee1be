#pragma once

#include "data/database/database.h"

namespace tovaka {

// The program's database: boards, tiles, undo history and (with their own code) settings and words,
// at schema version 43 in "tovaka.sqlite" in the app data folder.
class AppDatabase : public Database {
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = 43;
    static constexpr const char* kFileName = "tovaka.sqlite";

    // `folder` gives the app data folder; asked once, at the first statement.
    AppDatabase(std::function<QString()> folder, SqliteLibrary* sqlite, DebugLogService* log,
                QObject* parent = nullptr);

    // Every table of a new file, in creation order.
    static void createSchema(SqlConnection& c, const SchemaLog& log);
    // Brings an older file up to the current version.
    static void upgradeSchema(SqlConnection& c, int from, int to, const SchemaLog& log);

protected:
    AppDatabase(const QString& fileName, std::function<QString()> folder, SqliteLibrary* sqlite, DebugLogService* log,
                QObject* parent);
};

// The boards of another account that staff inspect: the same schema in its own file.
class InspectAppDatabase : public AppDatabase {
    Q_OBJECT
public:
    static constexpr const char* kFileName = "tovaka_inspect.sqlite";
    InspectAppDatabase(std::function<QString()> folder, SqliteLibrary* sqlite, DebugLogService* log,
                       QObject* parent = nullptr);
};

}  // namespace tovaka
