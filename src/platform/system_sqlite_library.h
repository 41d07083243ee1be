/*
 * Declares the SqliteLibrary implementation backed by the SQLite library linked into the program.
 */
#pragma once

#include "platform/sqlite_library.h"

namespace tovaka {

class SystemSqliteLibrary : public SqliteLibrary {
public:
    QString version() const override;
    bool isThreadSafe() const override;
    sqlite3* open(const QString& path, QString* error) override;
};

}  // namespace tovaka
