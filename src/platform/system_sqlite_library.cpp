/*
 * Wraps the linked SQLite library: it reports the library's version and thread-safety, and opens
 * connections with the flags the interface promises.
 */
#include "platform/system_sqlite_library.h"

#include <sqlite3.h>

namespace tovaka {

QString SystemSqliteLibrary::version() const { return QString::fromLatin1(sqlite3_libversion()); }

// Zero means SQLite was built single-threaded.
bool SystemSqliteLibrary::isThreadSafe() const { return sqlite3_threadsafe() != 0; }

sqlite3* SystemSqliteLibrary::open(const QString& path, QString* error) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) return db;
    // sqlite3_errmsg needs a handle, so without one the message comes from the result code alone.
    if (error) *error = QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);  // SQLite may hand out a handle even when opening failed
    return nullptr;
}

}  // namespace tovaka
