/*
 * Tests UndoDao's per-board undo history in a fresh SQLite database for each test function.
 * Entries are recorded through recordEntry, which hands the caller's factory the sequence number
 * the DAO chose. Undo and redo are imitated by flipping is_applied on the top entries. The history
 * helper reads raw (sequence, applied) pairs so that assertions skip the DAO. The tests cover
 * per-board numbering, the removal of undone entries on a new record, the 200-entry cap, top
 * selection, validation, the watch stream and rollback on failure.
 */
#include <QCoro/QCoroTask>
#include <QtTest>
#include <memory>

#include "data/database/app_database.h"
#include "data/database/daos/undo_dao.h"
#include "data/database/database_exception.h"
#include "data/database/tables/undo_entries_table.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"

using namespace tovaka;
using tovaka::test::awaitTask;

namespace {

// Two boards let the tests check that one board's history never shifts another's numbering,
// trimming or watch state.
const QString kBoard = QStringLiteral("board-a");
const QString kOtherBoard = QStringLiteral("board-b");

// Fills every required column and takes the sequence number from the caller. is_applied is left
// out, and entries recorded this way read back as applied.
RowValues entry(const QString& id, const QString& boardId, qint64 sequence) {
    RowValues v(undoEntriesTable());
    v.set(undo_col::id, sqlText(id))
        .set(undo_col::boardId, sqlText(boardId))
        .set(undo_col::sequenceNumber, sqlInt(sequence))
        .set(undo_col::actionType, sqlText("updateTile"))
        .set(undo_col::actionLabel, sqlText("label"))
        .set(undo_col::beforeSnapshot, sqlText("{}"))
        .set(undo_col::afterSnapshot, sqlText("{}"))
        .set(undo_col::createdAt, sqlInt(1705314600));
    return v;
}

// The board's history as (sequence number, applied) pairs, in sequence order.
using History = QList<QPair<qint64, bool>>;

}  // namespace

class TestUndoDao : public QObject {
    Q_OBJECT
    SystemSqliteLibrary sqlite_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppDatabase> db_;
    std::unique_ptr<UndoDao> dao_;
    // Makes entry ids unique within one test. It is reset in init, so the first recorded id is
    // always "entry-1", which failedRecordChangesNothing reuses to force a clash.
    int ids_ = 0;

    // Returns the task without awaiting it, so the caller decides when it runs to completion.
    QCoro::Task<> record(const QString& boardId) {
        const QString id = QStringLiteral("entry-%1").arg(++ids_);
        return dao_->recordEntry(boardId, [id, boardId](qint64 n) { return entry(id, boardId, n); });
    }

    // is_applied is read as an integer, and any nonzero value counts as applied.
    History history(const QString& boardId) {
        return awaitTask(db_->run<History>([boardId](SqlConnection& c) {
            History out;
            for (const auto& r : c.query(R"(SELECT "sequence_number", "is_applied" FROM "undo_entries"
                                            WHERE "board_id" = ? ORDER BY "sequence_number")",
                                         {sqlText(boardId)})
                                     .rows)
                out.append({std::get<qint64>(r[0]), std::get<qint64>(r[1]) != 0});
            return out;
        }));
    }

    // Records `count` entries and undoes the last `undone` of them, as undo would.
    void recordAndUndo(int count, int undone) {
        // Each pass takes the current undo top and marks it unapplied, so undoing k entries
        // unapplies the k highest sequence numbers.
        for (int i = 0; i < count; ++i) awaitTask(record(kBoard));
        for (int i = 0; i < undone; ++i) {
            const auto top = awaitTask(dao_->getUndoTop(kBoard));
            QVERIFY(top);
            awaitTask(dao_->markUnapplied(top->text(undo_col::id)));
        }
    }

private Q_SLOTS:
    // Each test function gets its own directory and database, so no history carries over.
    void init() {
        ids_ = 0;
        dir_ = std::make_unique<QTemporaryDir>();
        const QString path = dir_->path();
        db_ = std::make_unique<AppDatabase>([path] { return path; }, &sqlite_, nullptr);
        dao_ = std::make_unique<UndoDao>(db_.get());
    }

    void cleanup() {
        dao_.reset();
        db_.reset();
        dir_.reset();
    }

    // Recording on the other board between board-a's two entries does not consume a number, so
    // board-a still gets 1 and 2.
    void sequenceNumbersCountUpPerBoard() {
        awaitTask(record(kBoard));
        awaitTask(record(kOtherBoard));
        awaitTask(record(kBoard));
        QCOMPARE(history(kBoard), (History{{1, true}, {2, true}}));
        QCOMPARE(history(kOtherBoard), (History{{1, true}}));
    }

    // A new record deletes the unapplied entries and numbers itself after the highest that
    // remains. With 5 recorded and 2 undone, entries 1–3 stay and the new one is 4. With all
    // undone, the history empties and restarts at 1.
    void recordDropsTheUndoneEntries_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("undone");
        QTest::addColumn<History>("expected");
        QTest::newRow("all undone: starts again at 1") << 3 << 3 << History{{1, true}};
        QTest::newRow("4 and 5 undone: new entry is 4")
            << 5 << 2 << History{{1, true}, {2, true}, {3, true}, {4, true}};
        QTest::newRow("nothing undone") << 2 << 0 << History{{1, true}, {2, true}, {3, true}};
    }

    void recordDropsTheUndoneEntries() {
        QFETCH(int, count);
        QFETCH(int, undone);
        QFETCH(History, expected);
        recordAndUndo(count, undone);
        awaitTask(record(kBoard));
        QCOMPARE(history(kBoard), expected);
    }

    void historyIsCappedAtTheNewest200_data() {
        QTest::addColumn<int>("existing");
        QTest::addColumn<qint64>("lowestAfter");
        QTest::newRow("the 200th keeps all") << 199 << qint64(1);
        QTest::newRow("the 201st drops the lowest") << 200 << qint64(2);
    }

    // Seeds through the static insertEntry inside one transaction, skipping recordEntry's
    // trimming. 199 seeds plus 1 gives 200 and all are kept, lowest 1. 200 seeds plus 1 gives 201,
    // so the lowest goes: the range becomes 2..201.
    void historyIsCappedAtTheNewest200() {
        QFETCH(int, existing);
        QFETCH(qint64, lowestAfter);
        awaitTask(db_->transaction<void>([existing](SqlConnection& c) {
            for (int i = 1; i <= existing; ++i) {
                UndoDao::insertEntry(c, entry(QStringLiteral("seed-%1").arg(i), kBoard, i));
                UndoDao::insertEntry(c, entry(QStringLiteral("other-%1").arg(i), kOtherBoard, i));
            }
        }));
        awaitTask(record(kBoard));
        const History h = history(kBoard);
        QCOMPARE(h.size(), 200);
        QCOMPARE(h.first().first, lowestAfter);
        QCOMPARE(h.last().first, qint64(existing + 1));
        QCOMPARE(history(kOtherBoard).size(), existing);  // another board's history is never trimmed
    }

    // After 4 recorded and 2 undone, the undo top is the highest applied entry (2) and the redo
    // top is the lowest unapplied one (3).
    void topsPickTheBoundaryEntries() {
        QVERIFY(!awaitTask(dao_->getUndoTop(kBoard)));
        recordAndUndo(4, 2);
        QCOMPARE(awaitTask(dao_->getUndoTop(kBoard))->integer(undo_col::sequenceNumber), 2);
        QCOMPARE(awaitTask(dao_->getRedoTop(kBoard))->integer(undo_col::sequenceNumber), 3);
    }

    // With everything undone there is no undo top. Redoing twice reapplies 1 and then 2, after
    // which no redo top remains.
    void topsAreNullWithoutMatchingEntries() {
        recordAndUndo(2, 2);
        QVERIFY(!awaitTask(dao_->getUndoTop(kBoard)));
        const auto redo = awaitTask(dao_->getRedoTop(kBoard));
        QVERIFY(redo);
        awaitTask(dao_->markApplied(redo->text(undo_col::id)));
        awaitTask(dao_->markApplied(awaitTask(dao_->getRedoTop(kBoard))->text(undo_col::id)));
        QVERIFY(!awaitTask(dao_->getRedoTop(kBoard)));
    }

    // Unapplying must leave every column except is_applied unchanged, and an unknown id must
    // change nothing without throwing.
    void markingChangesOnlyTheAppliedFlag() {
        awaitTask(record(kBoard));
        const Row before = *awaitTask(dao_->getUndoTop(kBoard));
        awaitTask(dao_->markUnapplied(before.text(undo_col::id)));
        const Row undone = *awaitTask(dao_->getRedoTop(kBoard));
        QCOMPARE(undone.boolean(undo_col::isApplied), false);
        for (int i = 0; i < undo_col::count; ++i)
            if (i != undo_col::isApplied) QVERIFY2(undone.at(i) == before.at(i), qPrintable(QString::number(i)));
        awaitTask(dao_->markApplied(QStringLiteral("no-such-entry")));  // changes nothing, no error
        QCOMPARE(history(kBoard), (History{{1, false}}));
    }

    // The watch emits the current state on subscribe and then one state per change to this board.
    // QTRY_COMPARE spins the event loop until the next emission arrives. The final record also
    // drops the redo entry, so canRedo returns to false.
    void watchFollowsRecordAndUndo() {
        QList<UndoRedoState> seen;
        auto sub = dao_->watchUndoRedoState(kBoard).subscribe([&](const UndoRedoState& s) { seen << s; });
        QTRY_COMPARE(seen.size(), 1);
        QCOMPARE(seen.last(), (UndoRedoState{.canRedo = false, .canUndo = false}));

        awaitTask(record(kBoard));
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.last(), (UndoRedoState{.canRedo = false, .canUndo = true}));

        awaitTask(dao_->markUnapplied(awaitTask(dao_->getUndoTop(kBoard))->text(undo_col::id)));
        QTRY_COMPARE(seen.size(), 3);
        QCOMPARE(seen.last(), (UndoRedoState{.canRedo = true, .canUndo = false}));

        awaitTask(record(kOtherBoard));  // another board's history does not change this state
        awaitTask(record(kBoard));
        QTRY_COMPARE(seen.size(), 4);
        QCOMPARE(seen.last(), (UndoRedoState{.canRedo = false, .canUndo = true}));
    }

    // A value of 2 is refused by the database (DatabaseException), and nothing is stored.
    void appliedFlagAcceptsOnlyZeroAndOne() {
        RowValues v = entry("e1", kBoard, 1);
        v.set(undo_col::isApplied, sqlInt(2));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, awaitTask(dao_->insertEntry(v)));
        QCOMPARE(history(kBoard), History{});
    }

    // Both a dropped column and an explicit NULL in a required column are refused before anything
    // is written (InvalidDataException).
    void insertWithoutARequiredColumnIsRefused() {
        RowValues v = entry("e1", kBoard, 1);
        v.unset("before_snapshot");
        QVERIFY_THROWS_EXCEPTION(InvalidDataException, awaitTask(dao_->insertEntry(v)));
        RowValues nulled = entry("e1", kBoard, 1);
        nulled.set(undo_col::actionLabel, SqlValue(nullptr));
        QVERIFY_THROWS_EXCEPTION(InvalidDataException, awaitTask(dao_->insertEntry(nulled)));
        QCOMPARE(history(kBoard), History{});
    }

    void failedRecordChangesNothing_data() {
        QTest::addColumn<bool>("factoryThrows");
        QTest::newRow("the caller's function throws") << true;
        QTest::newRow("the id exists already") << false;
    }

    // recordAndUndo(3, 1) leaves entry 3 unapplied, which a successful record would delete.
    // Whether the factory throws or the insert clashes with "entry-1", the history must match its
    // earlier state, so the deletion is rolled back together with the failed insert. Any
    // std::exception counts as the failure.
    void failedRecordChangesNothing() {
        QFETCH(bool, factoryThrows);
        recordAndUndo(3, 1);
        const History before = history(kBoard);
        bool failed = false;
        try {
            awaitTask(dao_->recordEntry(kBoard, [factoryThrows](qint64 n) -> RowValues {
                if (factoryThrows) throw std::runtime_error("no row");
                return entry("entry-1", kBoard, n);
            }));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(history(kBoard), before);  // the redo entry survives the rollback
    }
};

// Same GUI-less test main and moc include as the tile tests.
QTEST_GUILESS_MAIN(TestUndoDao)
#include "test_undo_dao.moc"
