/*
 * Checks both parts of the database reset: deleting the database file and its companions on disk,
 * and emptying the board tables in place. deleteDatabaseFiles gets its folder from a callback and
 * reports a failure as a message instead of throwing, stopping at the first file it cannot remove.
 * emptyBoardTables deletes the rows and notifies whoever watches the tables.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "data/database/database_exception.h"
#include "data/services/database_reset_service.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardStoreFixture;

namespace {

// The SQLite database file and its write-ahead log and shared-memory companions, in the order the
// tests expect them to be removed.
const QStringList kFiles{QStringLiteral("tovaka.sqlite"), QStringLiteral("tovaka.sqlite-wal"),
                         QStringLiteral("tovaka.sqlite-shm")};

// Creates or overwrites a file holding one byte, so that it exists for the deletion.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Counts rows through the database's run queue; the table name is concatenated into the SQL, so
// only fixed names are passed.
qint64 rowCount(AppDatabase& db, const char* table) {
    auto task = db.run<qint64>(
        [table](SqlConnection& c) { return std::get<qint64>(c.scalar(std::string("SELECT COUNT(*) FROM ") + table)); });
    return awaitTask(std::move(task));
}

}  // namespace

class TestDatabaseResetService : public QObject {
    Q_OBJECT

private slots:
    // The folder is the live database's own, so the real file, created by adding a board, is
    // deleted along with the two companions touched here.
    void deletesTheFileAndItsCompanionsOfAClosedDatabase() {
        BoardStoreFixture store;
        store.addBoard(QStringLiteral("b1"));
        const QString folder = QFileInfo(store.db().filePath()).absolutePath();
        touch(QDir(folder).filePath(kFiles[1]));
        touch(QDir(folder).filePath(kFiles[2]));

        DatabaseResetService reset({store.db(), [folder] { return folder; }});
        const std::optional<QString> failure = reset.deleteDatabaseFiles();
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        for (const QString& name : kFiles) QVERIFY2(!QFile::exists(QDir(folder).filePath(name)), qPrintable(name));

        // The connection is gone rather than writing on into a deleted file.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, rowCount(store.db(), "boards"));
        // Querying after the deletion does not bring the file back.
        QVERIFY(!QFile::exists(QDir(folder).filePath(kFiles[0])));
    }

    // An empty folder gives no failure, and nothing is created in it.
    void withNoFilesThereIsNothingToDeleteAndNoFailure() {
        BoardStoreFixture store;
        QTemporaryDir empty;
        const QString folder = empty.path();
        DatabaseResetService reset({store.db(), [folder] { return folder; }});
        QCOMPARE(reset.deleteDatabaseFiles(), std::nullopt);
        QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // The main file is removed first. The companion that is a non-empty folder fails and is named
    // in the message, and the shm file after it is left in place, so deletion goes in list order
    // and stops at the first failure.
    void aFileThatCannotBeDeletedIsReportedAndStopsTheReset() {
        BoardStoreFixture store;
        QTemporaryDir dir;
        const QString folder = dir.path();
        touch(QDir(folder).filePath(kFiles[0]));
        // A folder in the companion's place cannot be removed as a file.
        QVERIFY(QDir(folder).mkpath(kFiles[1] + QStringLiteral("/inside")));
        touch(QDir(folder).filePath(kFiles[2]));

        DatabaseResetService reset({store.db(), [folder] { return folder; }});
        const std::optional<QString> failure = reset.deleteDatabaseFiles();
        QVERIFY(failure);
        QVERIFY2(failure->contains(kFiles[1]), qPrintable(*failure));
        QVERIFY(!QFile::exists(QDir(folder).filePath(kFiles[0])));
        QVERIFY(QFile::exists(QDir(folder).filePath(kFiles[2])));
    }

    void anUnknownFolderIsAFailure() {
        BoardStoreFixture store;
        // A folder callback that throws is turned into a failure message that carries the
        // exception text.
        DatabaseResetService reset({store.db(), []() -> QString { throw std::runtime_error("no documents folder"); }});
        const std::optional<QString> failure = reset.deleteDatabaseFiles();
        QVERIFY(failure);
        QVERIFY2(failure->contains(QStringLiteral("no documents folder")), qPrintable(*failure));
    }

    void emptyingTheBoardTablesRemovesTheRows() {
        BoardStoreFixture store;
        store.addBoard(QStringLiteral("b1"));
        store.addBoard(QStringLiteral("b2"));
        store.addTile(BoardStoreFixture::tile(QStringLiteral("t1"), QStringLiteral("b1")));
        auto undo = store.db().run<void>([](SqlConnection& c) {
            c.execute(
                "INSERT INTO undo_entries (id, board_id, sequence_number, action_type, action_label, "
                "before_snapshot, after_snapshot, created_at) VALUES ('u1', 'b1', 1, 'edit', 'edit', '{}', '{}', 0)");
        });
        awaitTask(std::move(undo));

        // Spies on the database's tablesChanged signal, whose first argument is the set of changed
        // table names.
        QSignalSpy changes(&store.db(), &Database::tablesChanged);
        DatabaseResetService reset({store.db(), [] { return QString(); }});
        awaitTask(reset.emptyBoardTables());
        // Removed, not marked deleted.
        QCOMPARE(rowCount(store.db(), "tiles"), 0);
        QCOMPARE(rowCount(store.db(), "boards"), 0);
        QCOMPARE(rowCount(store.db(), "undo_entries"), 0);
        // Watchers of the lists hear of it.
        QSet<QString> touched;
        // Changes may arrive as several signals, so their table sets are merged before checking.
        for (const QList<QVariant>& change : changes) touched.unite(change.at(0).value<QSet<QString>>());
        QVERIFY(touched.contains(QStringLiteral("boards")));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseResetService)
#include "test_database_reset_service.moc"
