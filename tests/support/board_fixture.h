#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "data/database/app_database.h"
#include "data/database/table_schema.h"
#include "platform/system_sqlite_library.h"
#include "support/fake_clock.h"

namespace tovaka::test {

// Ids of the fixture's boards, tiles and accounts, so tests can assert on lists by name.
namespace fx {
inline const QString accountA = QStringLiteral("user-a");
inline const QString accountB = QStringLiteral("user-b");
inline const QString counterpartC = QStringLiteral("user-c");
inline const QString patient = QStringLiteral("patient-1");

// Own boards of account A.
inline const QString aUserNew = QStringLiteral("a-user-new");                // sort 7, never synced
inline const QString aUserSynced = QStringLiteral("a-user-synced");          // sort 3, synced, unchanged since
inline const QString aUserDeleted = QStringLiteral("a-user-deleted");        // sort 12, deleted after its sync
inline const QString aTemplate = QStringLiteral("a-template");               // sort 5, template, synced
inline const QString aFolder = QStringLiteral("a-folder");                   // sort 2, folder, synced
inline const QString aTemplateFolder = QStringLiteral("a-template-folder");  // sort 1, folder of templates
// Own board of account B.
inline const QString bUser = QStringLiteral("b-user");  // sort 9, never synced
// Loose own boards.
inline const QString looseUser = QStringLiteral("loose-user");  // sort 7 (ties a-user-new, created earlier)
inline const QString looseTemplateDeleted = QStringLiteral("loose-template-deleted");  // sort 4
inline const QString keyboard = QStringLiteral("keyboard");                            // locked, sort 0, never synced
// Legacy pack boards (own, description "tovaka_pack").
inline const QString legacyPack = QStringLiteral("legacy-pack");               // loose, sort 40, never synced
inline const QString legacyPackSynced = QStringLiteral("legacy-pack-synced");  // account A, sort 41, synced
// Mirrors.
inline const QString receivedA = QStringLiteral("received-a");          // A, from user-c, sort 8, synced
inline const QString managedA = QStringLiteral("managed-a");            // A, for patient-1, sort 50, changed after sync
inline const QString builtinMirror = QStringLiteral("builtin-mirror");  // loose, sort 30, synced, "tovaka_pack"
inline const QString receivedLoose = QStringLiteral("received-loose");  // loose, sort 6, synced
inline const QString managedLooseUnsynced = QStringLiteral("managed-loose-unsynced");  // loose, never synced

// Tiles: two on a-user-new, one each on legacy-pack, received-loose and legacy-pack-synced.
inline const QString tileA1 = QStringLiteral("tile-a1");
inline const QString tileA2 = QStringLiteral("tile-a2");
inline const QString tileLegacy = QStringLiteral("tile-legacy");
inline const QString tileReceivedLoose = QStringLiteral("tile-received-loose");
inline const QString tileLegacySynced = QStringLiteral("tile-legacy-synced");
// Undo entries: one on legacy-pack, one on received-loose, one on a-user-new.
inline const QString undoLegacy = QStringLiteral("undo-legacy");
inline const QString undoReceivedLoose = QStringLiteral("undo-received-loose");
inline const QString undoA = QStringLiteral("undo-a");
}  // namespace fx

// A real database file in a temporary folder, with a clock standing at kNow, optionally filled with a set of
// boards of every kind over two accounts (see fx). Times of the set lie before kNow, in whole seconds.
class BoardFixture {
public:
    static constexpr qint64 kNow = 1705314600;  // the fake clock's start

    BoardFixture();
    ~BoardFixture();

    AppDatabase& db() { return *db_; }
    FakeClock& clock() { return clock_; }
    QString folder() const { return dir_.path(); }

    // The board set, its tiles and its undo entries.
    void insertAll();
    static std::vector<RowValues> boardRows();
    static void insertAll(SqlConnection& c);

    // A minimal live tile or undo entry, written with plain SQL.
    void insertTile(const QString& boardId, const QString& tileId, const QString& word = QStringLiteral("word"));
    void insertUndoEntry(const QString& boardId, const QString& entryId);
    // A board row as given, checked like every typed insert.
    void insertBoard(const RowValues& row);
    // A minimal live own board: id, name, the given sort order and account, created and updated at `time`.
    static RowValues board(const QString& id, int sortOrder, const std::optional<QString>& account,
                           qint64 time = kNow - 1000);

    // Reads straight from the file, bypassing the code under test.
    std::optional<Row> boardRow(const QString& id);
    std::optional<Row> tileRow(const QString& id);
    qint64 count(const QString& sql, const std::vector<SqlValue>& params = {});
    void execute(const QString& sql, const std::vector<SqlValue>& params = {});

    // Ids of rows in the order given.
    static QStringList idsOf(const std::vector<Row>& rows);

private:
    QTemporaryDir dir_;
    SystemSqliteLibrary sqlite_;
    FakeClock clock_;
    std::unique_ptr<AppDatabase> db_;
};

}  // namespace tovaka::test
