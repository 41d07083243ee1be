#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace tovaka {

class Database;

struct DatabaseResetServices {
    // The program's database, closed before its files go.
    Database& database;
    // The folder that holds the database file.
    std::function<QString()> folder;
};

// The two ways of starting over with the boards.
class DatabaseResetService {
public:
    explicit DatabaseResetService(DatabaseResetServices services);

    // Closes the database (after its queued statements), then deletes "tovaka.sqlite" and its "-wal" and
    // "-shm" companions. Deleting the files of an open connection would leave it writing into unlinked files
    // (or fail where open files cannot be deleted) while the reset looked done; after this the database
    // refuses statements, and the next start creates a new file. Gives the failure's text, or none when every
    // file that existed is gone. The first failure stops the deleting; files deleted before it stay deleted.
    std::optional<QString> deleteDatabaseFiles();

    // Removes every row of the tiles, then of the boards, then of the undo history, each in its own statement;
    // a failure is raised, and what was deleted stays deleted.
    QCoro::Task<void> emptyBoardTables();

private:
    DatabaseResetServices services_;
};

}  // namespace tovaka
