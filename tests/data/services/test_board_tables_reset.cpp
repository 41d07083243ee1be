/*
 * Seeds one board, one tile and one undo entry, then installs a trigger that makes every delete on
 * boards abort, and runs the reset. The test passes only if the error text reaches the caller and
 * the row counts show that the tile deletion stayed committed while the board and undo rows
 * remained.
 */
#include <QtTest>

#include "data/services/database_reset_service.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardStoreFixture;

namespace {

// Counts rows through the database's own run queue. The table name is pasted straight into the
// SQL, so only fixed literal names are passed in.
qint64 rowCount(AppDatabase& db, const char* table) {
    auto task = db.run<qint64>(
        [table](SqlConnection& c) { return std::get<qint64>(c.scalar(std::string("SELECT COUNT(*) FROM ") + table)); });
    return awaitTask(std::move(task));
}

// Puts one row in each of the three tables, with the undo entry tied to board b1, so each step of
// the reset has something to remove.
void seed(BoardStoreFixture& store) {
    store.addBoard(QStringLiteral("b1"));
    store.addTile(BoardStoreFixture::tile(QStringLiteral("t1"), QStringLiteral("b1")));
    awaitTask(store.db().run<void>([](SqlConnection& c) {
        c.execute(
            "INSERT INTO undo_entries (id, board_id, sequence_number, action_type, action_label, before_snapshot, "
            "after_snapshot, created_at) VALUES ('u1', 'b1', 1, 'edit', 'edit', '{}', '{}', 0)");
    }));
}

}  // namespace

// The load-error view's data reset: tiles, then boards, then the undo history, each on its own, so that a failure
// part-way keeps what was already removed and leaves the rest.
class TestBoardTablesReset : public QObject {
    Q_OBJECT

private slots:
    void aFailureStopsTheResetAndKeepsWhatWasRemoved() {
        BoardStoreFixture store;
        seed(store);
        awaitTask(store.db().run<void>([](SqlConnection& c) {
            c.executeScript(R"(CREATE TRIGGER refuse BEFORE DELETE ON "boards"
                               BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END)");
        }));

        // Only the database matters here; the folder callback just returns an empty string.
        DatabaseResetService reset({store.db(), [] { return QString(); }});
        bool failed = false;
        try {
            awaitTask(reset.emptyBoardTables());
        } catch (const std::exception& error) {
            // This is true only if the error raised by the trigger comes back to the caller with
            // its message intact.
            failed = QString::fromUtf8(error.what()).contains(QStringLiteral("disk I/O error"));
        }
        QVERIFY(failed);
        QCOMPARE(rowCount(store.db(), "tiles"), 0);
        QCOMPARE(rowCount(store.db(), "boards"), 1);
        QCOMPARE(rowCount(store.db(), "undo_entries"), 1);
    }
};

QTEST_GUILESS_MAIN(TestBoardTablesReset)
#include "test_board_tables_reset.moc"
