/*
 * Gives each open a fresh in-memory SQLite database whatever the path, logging each path first;
 * failOpen returns null with an error instead.
 */
#include "support/fake_sqlite_library.h"

#include <sqlite3.h>

namespace tovaka {

QString FakeSqliteLibrary::version() const { return QString::fromLatin1(sqlite3_libversion()); }

bool FakeSqliteLibrary::isThreadSafe() const { return sqlite3_threadsafe() != 0; }

sqlite3* FakeSqliteLibrary::open(const QString& path, QString* error) {
    openedPaths.append(path);
    if (failOpen) {
        if (error) *error = QStringLiteral("unable to open database file");
        return nullptr;
    }
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(":memory:", &db, flags, nullptr) != SQLITE_OK) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
        // SQLite can hand back a handle even when opening fails, so the handle is closed after its
        // message is read.
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

}  // namespace tovaka
