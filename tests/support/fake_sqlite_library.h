#pragma once

#include <QStringList>

#include "platform/sqlite_library.h"

namespace tovaka {

// Opens an in-memory database whatever the path, and remembers the paths asked for.
class FakeSqliteLibrary : public SqliteLibrary {
public:
    QString version() const override;
    bool isThreadSafe() const override;
    sqlite3* open(const QString& path, QString* error) override;

    QStringList openedPaths;
    bool failOpen = false;
};

}  // namespace tovaka
