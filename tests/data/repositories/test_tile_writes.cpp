/*
 * Checks that applyTileWrites stores a batch of tile changes, the board's updatedAt stamp and an
 * optional undo entry together, or stores none of them. Each test gets a fresh BoardStoreFixture
 * from init, holding board-1 and tiles a to d at columns 0 to 3. The fake clock then moves 60
 * seconds, so any write carries a later stamp than the seed data. The helpers block on the
 * fixture's database tasks through awaitTask, either running raw SQL or reading tiles and the
 * board back. moveAll builds the shared change set, and the data-driven failure test adds an
 * SQLite trigger that aborts one chosen step of it.
 */
#include <QtTest>

#include "data/database/sql_connection.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardStoreFixture;

namespace {

// Every tile and the undo record use this one board id, and boardUpdatedAt reads it back.
const QString kBoard = QStringLiteral("board-1");

// Only the grid column varies; the fixture tile also gets the text "w-" plus the id, so
// tileAt("a", 5) and tileAt("a", 0) differ in gridColumn alone.
TileEntity tileAt(const QString& id, int column) {
    TileEntity t = BoardStoreFixture::tile(id, kBoard, QStringLiteral("w-") + id);
    t.gridColumn = column;
    return t;
}

}  // namespace

// One user action on several tiles is stored as a whole: its rows and its undo entry, or nothing.
class TestTileWrites : public QObject {
    Q_OBJECT
    std::unique_ptr<BoardStoreFixture> fx_;

    // The SQL is copied into a std::string captured by value, so the lambda handed to run owns its
    // own text.
    void execute(const QString& sql) {
        const std::string text = sql.toStdString();
        awaitTask(fx_->db().run<void>([text](SqlConnection& c) { c.executeScript(text); }));
    }
    // std::get<qint64> throws std::bad_variant_access if the scalar comes back as another type, so
    // this helper only suits integer results such as COUNT(*).
    qint64 count(const QString& sql) {
        const std::string text = sql.toStdString();
        return awaitTask(
            fx_->db().run<qint64>([text](SqlConnection& c) { return std::get<qint64>(c.scalar(text, {})); }));
    }
    // Dereferences the lookup result without a check, so it is only called for ids expected to
    // exist; isLive covers deleted or missing ones.
    int columnOf(const QString& id) { return awaitTask(fx_->tiles().getTileById(id))->gridColumn; }
    // Deleted tile d and tile n, which is never created when a write fails, both read as false
    // here.
    bool isLive(const QString& id) { return bool(awaitTask(fx_->tiles().getTileById(id))); }
    Timestamp boardUpdatedAt() { return awaitTask(fx_->boards().getBoardById(kBoard))->updatedAt; }

    // a, b, c at columns 0, 1, 2 move to 5, 6, 7; d is deleted; n is new. Undo entry: the move.
    QCoro::Task<void> moveAll() {
        TileWrites writes;
        std::vector<TileEntity> before;
        for (const auto& [id, column] : std::vector<std::pair<QString, int>>{{"a", 0}, {"b", 1}, {"c", 2}}) {
            before.push_back(tileAt(id, column));
            writes.updated.push_back(tileAt(id, column + 5));
        }
        writes.deletedIds << QStringLiteral("d");
        writes.created.push_back(tileAt(QStringLiteral("n"), 9));
        // The record is built from the old columns 0, 1, 2 and the new rows, which is why the
        // later undo puts a back at 0 and c back at 2; d and n are not part of it.
        UndoRecord record = fx_->undo().moveTilesRecord(kBoard, before, writes.updated);
        return fx_->tiles().applyTileWrites(std::move(writes), std::move(record));
    }

private Q_SLOTS:
    void init() {
        fx_ = std::make_unique<BoardStoreFixture>();
        fx_->addBoard(kBoard);
        for (const auto& [id, column] : std::vector<std::pair<QString, int>>{{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}})
            fx_->addTile(tileAt(id, column));
        // Without this gap the stamps written by the move could equal the seed stamps, and the
        // checks that updatedAt moved could not tell them apart.
        fx_->clock().advanceSeconds(60);
    }
    void cleanup() { fx_.reset(); }

    void everyRowAndOneEntryAreStored() {
        const Timestamp before = boardUpdatedAt();
        awaitTask(moveAll());
        QCOMPARE(columnOf("a"), 5);
        QCOMPARE(columnOf("b"), 6);
        QCOMPARE(columnOf("c"), 7);
        QVERIFY(!isLive("d"));
        QCOMPARE(columnOf("n"), 9);
        // The board is stamped in the same write as its tiles.
        QVERIFY(boardUpdatedAt() > before);
        QCOMPARE(count(R"(SELECT COUNT(*) FROM "undo_entries")"), 1);
        QCOMPARE(awaitTask(fx_->tiles().getTileById("a"))->updatedAt, fx_->clock().now());

        // The entry undoes the move as one step.
        QVERIFY(awaitTask(fx_->undo().undo(kBoard)));
        // Undo restores the moved columns from the single entry counted above.
        QCOMPARE(columnOf("a"), 0);
        QCOMPARE(columnOf("c"), 2);
    }

    // A failure part-way (a tile row, or the entry itself) leaves every tile, the board and the history as they
    // were.
    void failurePartWayStoresNothing_data() {
        // Each row makes a different step fail. A BEFORE UPDATE trigger on d fails the apply, so
        // removing d is expected to update its row rather than delete it.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("second tile") << R"(CREATE TRIGGER fail BEFORE UPDATE ON "tiles" WHEN NEW."id" = 'b'
                                           BEGIN SELECT RAISE(ABORT, 'disk full'); END)";
        QTest::newRow("deleted tile") << R"(CREATE TRIGGER fail BEFORE UPDATE ON "tiles" WHEN NEW."id" = 'd'
                                            BEGIN SELECT RAISE(ABORT, 'disk full'); END)";
        QTest::newRow("new tile") << R"(CREATE TRIGGER fail BEFORE INSERT ON "tiles"
                                        BEGIN SELECT RAISE(ABORT, 'disk full'); END)";
        QTest::newRow("undo entry") << R"(CREATE TRIGGER fail BEFORE INSERT ON "undo_entries"
                                          BEGIN SELECT RAISE(ABORT, 'disk full'); END)";
    }
    void failurePartWayStoresNothing() {
        QFETCH(QString, trigger);
        // The trigger is installed before the baseline is read, and creating it does not touch
        // board-1's stamp.
        execute(trigger);
        const Timestamp before = boardUpdatedAt();
        // Any std::exception passes; the RAISE message text is not checked.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(moveAll()));
        QCOMPARE(columnOf("a"), 0);
        QCOMPARE(columnOf("b"), 1);
        QCOMPARE(columnOf("c"), 2);
        QVERIFY(isLive("d"));
        // Whichever step aborts, the steps already done in the same apply are undone as well, so n
        // is absent in every row.
        QVERIFY(!isLive("n"));
        QCOMPARE(boardUpdatedAt(), before);
        QCOMPARE(count(R"(SELECT COUNT(*) FROM "undo_entries")"), 0);
    }

    // std::nullopt as the record writes the tile rows without adding any undo entry.
    void withoutAnEntryOnlyTheRowsAreStored() {
        TileWrites writes;
        writes.updated.push_back(tileAt("a", 4));
        awaitTask(fx_->tiles().applyTileWrites(std::move(writes), std::nullopt));
        QCOMPARE(columnOf("a"), 4);
        QCOMPARE(count(R"(SELECT COUNT(*) FROM "undo_entries")"), 0);
    }
};

QTEST_GUILESS_MAIN(TestTileWrites)
#include "test_tile_writes.moc"
