#pragma once

#include <QString>

struct sqlite3;

namespace tovaka {

// The SQLite library. The database layer is built on the connections it opens.
class SqliteLibrary {
public:
    virtual ~SqliteLibrary() = default;

    virtual QString version() const = 0;
    virtual bool isThreadSafe() const = 0;
    // Opens read-write, creating the file when missing, without SQLite's own mutex: each connection is
    // used by one worker thread only. The caller closes it with sqlite3_close_v2. On failure nullptr,
    // with the reason in *error when error is given.
    virtual sqlite3* open(const QString& path, QString* error) = 0;
};

}  // namespace tovaka
