/*
 * Drives the undo/redo service end to end against the fixture's database. Each test records an
 * edit through one of the service's record calls, then undoes and redoes it and reads tiles,
 * boards and undo entries back as rows. Before every test, init builds a fresh fixture, a fake
 * UUID source, the three DAOs and the service over one shared database and fake clock. cleanup
 * destroys them in reverse, so the service never outlives the objects it was handed by reference.
 * Most tests write the after state through the DAOs first and record the edit afterwards, so undo
 * starts from the state the edit left.
 */
#include <QCoro/QCoroTask>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "core/util/json_format_exception.h"
#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/daos/undo_dao.h"
#include "data/database/database_exception.h"
#include "data/database/tables/boards_table.h"
#include "data/database/tables/tiles_table.h"
#include "data/database/tables/undo_entries_table.h"
#include "data/models/board_mapper.h"
#include "data/models/tile_mapper.h"
#include "data/services/undo_redo_service.h"
#include "support/await_task.h"
#include "support/board_fixture.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardFixture;

namespace {

// The one board init inserts before every test, and the default board of makeTile.
const QString kBoard = QStringLiteral("board-a");
// The fixture clock's starting second, which is why a freshly recorded entry's createdAt compares
// equal to BoardFixture::kNow.
const Timestamp kStart = Timestamp::fromSecondsSinceEpoch(BoardFixture::kNow);

// Stamps both times 100 seconds before kStart, so they differ from any time the clock hands out
// while a test runs.
TileEntity makeTile(const QString& id, const QString& word, int column, const QString& boardId = kBoard) {
    return TileEntity{.id = id,
                      .boardId = boardId,
                      .wordHebrew = word,
                      .wordCategory = WordCategory::noun,
                      .gridColumn = column,
                      .createdAt = kStart.addSeconds(-100),
                      .updatedAt = kStart.addSeconds(-100)};
}

// Fields not set here keep their defaults; the tests read these back as 4 grid columns and 4 grid
// rows.
BoardEntity makeBoard(const QString& id) {
    return BoardEntity{.id = id,
                       .name = QStringLiteral("לוח"),
                       .createdAt = kStart.addSeconds(-1000),
                       .updatedAt = kStart.addSeconds(-1000)};
}

using Tiles = std::vector<TileEntity>;

}  // namespace

// Every member is rebuilt per test slot, so entry sequence numbers and generated ids start over in
// each test.
class TestUndoRedoService : public QObject {
    Q_OBJECT
    std::unique_ptr<BoardFixture> fx_;
    // Fresh per test, so the first entry any test records gets FakeUuidGenerator::nth(1) as its
    // id.
    std::unique_ptr<FakeUuidGenerator> uuids_;
    std::unique_ptr<UndoDao> undoDao_;
    std::unique_ptr<TileDao> tileDao_;
    std::unique_ptr<BoardDao> boardDao_;
    // Holds references to the DAOs, the clock and the UUID source, so it must be reset before any
    // of them.
    std::unique_ptr<UndoRedoService> service_;

    // The same clock drives the DAOs' and the service's stamps, so advancing it separates the
    // times of later writes.
    FakeClock& clock() { return fx_->clock(); }

    void insertBoard(const BoardEntity& board) {
        awaitTask(boardDao_->insertBoard(BoardEntityMapper::toCompanion(board)));
    }
    void insertTile(const TileEntity& tile) { awaitTask(tileDao_->insertTile(TileEntityMapper::toCompanion(tile))); }
    void writeTile(const TileEntity& tile) { awaitTask(tileDao_->updateTile(TileEntityMapper::toCompanion(tile))); }
    // A soft delete keeps the row and sets deletedAt, so tile() still finds the tile afterwards
    // and isLive reports false.
    void deleteTile(const QString& id) { awaitTask(tileDao_->softDeleteTile(id)); }

    // Reads the stored row back as an entity. A missing row ends the whole run through qFatal
    // instead of failing one check, so call it only for rows the test expects to exist.
    TileEntity tile(const QString& id) {
        const auto row = fx_->tileRow(id);
        if (!row) qFatal("no tile %s", qPrintable(id));
        return TileMapper::toEntity(*row);
    }
    BoardEntity board(const QString& id) {
        const auto row = fx_->boardRow(id);
        if (!row) qFatal("no board %s", qPrintable(id));
        return BoardMapper::toEntity(*row);
    }
    // Live means deletedAt is empty. Because it goes through tile(), a row that was never written
    // aborts the run rather than counting as not live.
    bool isLive(const QString& tileId) { return !tile(tileId).deletedAt; }
    // Counts entries of every board, whether applied or undone.
    qint64 entryCount() { return fx_->count(R"(SELECT COUNT(*) FROM "undo_entries")"); }

    // Every column of the stored tile equals the entity's.
    static bool sameTile(const TileEntity& a, const TileEntity& b) { return a.toJson() == b.toJson(); }

    // The board was synced after the edit: the sync stamps now in the row must survive an undo or redo.
    void stampSync(const QString& boardId, Timestamp syncedAt) {
        // Writes the sync columns with plain SQL and leaves updated_at alone. The board's
        // updatedAt therefore still dates from the edit unless undo or redo moves it.
        // verifySyncKeptAndDirty checks these same values: 777, 'acct', 'managed' and the
        // counterpart columns.
        fx_->execute(
            R"(UPDATE "boards" SET "last_synced_at" = ?, "server_revision_us" = 777, "account_user_id" = 'acct',
                        "remote_role" = 'managed', "remote_counterpart_user_id" = 'patient',
                        "remote_counterpart_email" = 'p@example.org' WHERE "id" = ?)",
            {sqlTime(syncedAt), sqlText(boardId)});
    }
    // Passes only if undo or redo left every sync column exactly as stampSync wrote it and moved
    // updatedAt past lastSyncedAt. With the stamp set 3600 seconds ahead of the clock, a plain
    // clock-time stamp would not be enough.
    void verifySyncKeptAndDirty(const QString& boardId, Timestamp syncedAt) {
        const BoardEntity b = board(boardId);
        // Dereferenced without a check: every caller runs stampSync first.
        QCOMPARE(b.lastSyncedAt->secondsSinceEpoch(), syncedAt.secondsSinceEpoch());
        QCOMPARE(b.serverRevisionUs, std::optional<qint64>(777));
        QCOMPARE(b.accountUserId, std::optional<QString>("acct"));
        QCOMPARE(b.remoteRole, std::optional<QString>("managed"));
        QCOMPARE(b.remoteCounterpartUserId, std::optional<QString>("patient"));
        QCOMPARE(b.remoteCounterpartEmail, std::optional<QString>("p@example.org"));
        QVERIFY2(b.updatedAt > *b.lastSyncedAt, "the board must stay dirty for sync");
    }

    // Lets every watcher re-read after the last committed write and hand over what it read.
    void drainWatchers() {
        // Each round's empty run queues behind any database work still pending, and processEvents
        // then delivers results that were posted as events. Repeating three times gives a
        // watcher's re-read, which is itself queued work, room to finish and report.
        for (int round = 0; round < 3; ++round) {
            awaitTask(fx_->db().run<void>([](SqlConnection&) {}));
            QCoreApplication::processEvents();
        }
    }

    // An edit of three tiles and the board's column count: tiles t1…t3 in columns 3…5 and 6 columns now, in
    // columns 0…2 and 4 columns before.
    void recordThreeTilesAndTheGrid() {
        // The before board is read back from the database, so it has the 4 columns of the inserted
        // board.
        const BoardEntity before = board(kBoard);
        const BoardEntity after = before.copyWith({.gridColumns = 6});
        const Tiles tilesBefore{makeTile("t1", "a", 0), makeTile("t2", "b", 1), makeTile("t3", "c", 2)};
        Tiles tilesAfter;
        // Shifts each tile three columns right: t1 0→3, t2 1→4, t3 2→5.
        for (const TileEntity& t : tilesBefore) tilesAfter.push_back(t.copyWith({.gridColumn = t.gridColumn + 3}));
        // Writes the after side first: tiles in columns 3…5 and a board with 6 columns. The entry
        // is recorded only after these writes.
        for (const TileEntity& t : tilesAfter) insertTile(t);
        awaitTask(boardDao_->updateBoard(BoardEntityMapper::toCompanion(after)));
        awaitTask(service_->recordAiBulkEdit(kBoard, tilesBefore, tilesAfter, before, after));
    }

private Q_SLOTS:
    // Builds the objects in dependency order: the database before the DAOs, the DAOs before the
    // service. The board row is inserted before each test, so board(kBoard) always resolves.
    void init() {
        fx_ = std::make_unique<BoardFixture>();
        uuids_ = std::make_unique<FakeUuidGenerator>();
        undoDao_ = std::make_unique<UndoDao>(&fx_->db());
        tileDao_ = std::make_unique<TileDao>(&fx_->db(), fx_->clock());
        boardDao_ = std::make_unique<BoardDao>(&fx_->db(), fx_->clock());
        service_ = std::make_unique<UndoRedoService>(*undoDao_, *tileDao_, *boardDao_, fx_->clock(), *uuids_);
        insertBoard(makeBoard(kBoard));
    }

    // Tears down in reverse order of construction, so no object outlives what it refers to.
    void cleanup() {
        service_.reset();
        boardDao_.reset();
        tileDao_.reset();
        undoDao_.reset();
        uuids_.reset();
        fx_.reset();
    }

    // With no entries, undo and redo both return false and leave the board row identical column
    // for column.
    void nothingToUndoOrRedoWritesNothing() {
        const Row before = *fx_->boardRow(kBoard);
        QCOMPARE(awaitTask(service_->undo(kBoard)), false);
        QCOMPARE(awaitTask(service_->redo(kBoard)), false);
        QVERIFY(*fx_->boardRow(kBoard) == before);
        // Nothing to redo on a board whose entries are all applied.
        awaitTask(service_->recordDeleteTiles(kBoard, {makeTile("t1", "a", 0)}));
        QCOMPARE(awaitTask(service_->redo(kBoard)), false);
    }

    // kind selects the record call in the switch below; type and label are what the stored entry
    // must hold. The update label names the word of the before tile. The multi-add label counts
    // each element passed, so dog plus other twice gives 3.
    void recordsTypeLabelAndRow_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("create") << 0 << "createTile" << QString::fromUtf8("הוספת \"כלב\"");
        QTest::newRow("update names the word before") << 1 << "updateTile" << QString::fromUtf8("עריכת \"כלב\"");
        QTest::newRow("delete") << 2 << "deleteTile" << QString::fromUtf8("מחיקת \"כלב\"");
        QTest::newRow("delete several") << 3 << "deleteTiles" << QString::fromUtf8("מחיקת 2 אריחים");
        QTest::newRow("move") << 4 << "moveTiles" << QString::fromUtf8("הזזת אריחים");
        QTest::newRow("board") << 5 << "updateBoard" << QString::fromUtf8("שינוי הגדרות");
        QTest::newRow("multi-add counts the added") << 6 << "multiAdd" << QString::fromUtf8("הוספת 3 אריחים");
        QTest::newRow("ai edit") << 7 << "aiBulkEdit" << QString::fromUtf8("עריכת AI");
    }

    // Each row starts from a fresh fixture, so the entry checked here is the first one: id nth(1),
    // sequence number 1, created at kNow.
    void recordsTypeLabelAndRow() {
        QFETCH(int, kind);
        QFETCH(QString, type);
        QFETCH(QString, label);
        const TileEntity dog = makeTile("t1", QString::fromUtf8("כלב"), 0);
        const TileEntity cat = makeTile("t1", QString::fromUtf8("חתול"), 0);
        const TileEntity other = makeTile("t2", "x", 1);
        const BoardEntity b = makeBoard(kBoard);
        // The lambda is called at once and returns the service's task directly, so one awaitTask
        // covers whichever case runs. Its reference captures are used only during that call.
        QCoro::Task<> task = [&]() -> QCoro::Task<> {
            switch (kind) {
                case 0:
                    return service_->recordCreateTile(kBoard, dog);
                case 1:
                    return service_->recordUpdateTile(kBoard, dog, cat);
                case 2:
                    return service_->recordDeleteTile(kBoard, dog);
                case 3:
                    return service_->recordDeleteTiles(kBoard, {dog, other});
                case 4:
                    // Identical before and after lists still produce an entry.
                    return service_->recordMoveTiles(kBoard, {dog}, {dog});
                case 5:
                    return service_->recordBoardUpdate(kBoard, b, b);
                case 6:
                    // nullopt boards mean the add carries no board settings.
                    return service_->recordMultiAdd(kBoard, std::nullopt, std::nullopt, {dog, other, other}, {});
                default:
                    return service_->recordAiBulkEdit(kBoard, {dog}, {cat}, b, b);
            }
        }();
        awaitTask(std::move(task));
        // Dereferenced unchecked, because the record call must have left an entry on top.
        const Row entry = *awaitTask(undoDao_->getUndoTop(kBoard));
        QCOMPARE(entry.text(undo_col::id), FakeUuidGenerator::nth(1));
        QCOMPARE(entry.text(undo_col::actionType), type);
        QCOMPARE(entry.text(undo_col::actionLabel), label);
        QCOMPARE(entry.integer(undo_col::sequenceNumber), 1);
        QCOMPARE(entry.integer(undo_col::createdAt), BoardFixture::kNow);
    }

    // For a create, the before snapshot holds an empty tiles list and no board. The after snapshot
    // is exactly the JSON UndoSnapshot writes for the one tile.
    void snapshotsOfACreatedTile() {
        const TileEntity t = makeTile("t1", "a", 0);
        awaitTask(service_->recordCreateTile(kBoard, t));
        const Row entry = *awaitTask(undoDao_->getUndoTop(kBoard));
        QCOMPARE(entry.text(undo_col::beforeSnapshot), QString(R"({"tiles":[]})"));
        QCOMPARE(entry.text(undo_col::afterSnapshot), UndoSnapshot{.tiles = Tiles{t}}.toJsonString());
    }

    // Neither call has tiles to add, evict or delete, so no entry is stored, even though the
    // multi-add is given board snapshots.
    void emptyRecordsWriteNothing() {
        awaitTask(service_->recordDeleteTiles(kBoard, {}));
        awaitTask(service_->recordMultiAdd(kBoard, makeBoard(kBoard), makeBoard(kBoard), {}, {}));
        QCOMPARE(entryCount(), 0);
    }

    // The create is undone by soft-deleting the tile, and redone by writing it back equal to the
    // recorded entity in every column the JSON holds.
    void createTileUndoAndRedo() {
        const TileEntity created = makeTile("t1", "a", 0);
        insertTile(created);
        awaitTask(service_->recordCreateTile(kBoard, created));
        clock().advanceSeconds(10);

        QCOMPARE(awaitTask(service_->undo(kBoard)), true);
        QVERIFY(!isLive("t1"));
        QCOMPARE(awaitTask(service_->redo(kBoard)), true);
        QVERIFY(sameTile(tile("t1"), created));
    }

    // The tiles are soft-deleted before the entry is recorded, matching the state a real delete
    // leaves. Undo restores each tile to its recorded form, and redo deletes all three again.
    void deletedTilesComeBackAndGoAgain() {
        const Tiles tiles{makeTile("t1", "a", 0), makeTile("t2", "b", 1), makeTile("t3", "c", 2)};
        for (const auto& t : tiles) insertTile(t);
        for (const auto& t : tiles) deleteTile(t.id);
        awaitTask(service_->recordDeleteTiles(kBoard, tiles));

        QCOMPARE(awaitTask(service_->undo(kBoard)), true);
        for (const auto& t : tiles) QVERIFY(sameTile(tile(t.id), t));
        QCOMPARE(awaitTask(service_->redo(kBoard)), true);
        for (const auto& t : tiles) QVERIFY(!isLive(t.id));
    }

    void singleDeleteUndoAndRedo() {
        const TileEntity t = makeTile("t1", "a", 0);
        insertTile(t);
        deleteTile("t1");
        awaitTask(service_->recordDeleteTile(kBoard, t));
        QVERIFY(awaitTask(service_->undo(kBoard)));
        QVERIFY(sameTile(tile("t1"), t));
        QVERIFY(awaitTask(service_->redo(kBoard)));
        QVERIFY(!isLive("t1"));
    }

    // Two entries stack up, and undo takes the newest first: the move, then the update. After both
    // are undone the stack is empty and a third undo returns false.
    void updateAndMoveWriteTheTilesOfEachSide() {
        const TileEntity before = makeTile("t1", "a", 0);
        const TileEntity after = before.copyWith({.wordHebrew = QString("b"), .gridColumn = 3});
        const TileEntity otherBefore = makeTile("t2", "c", 1);
        const TileEntity otherAfter = otherBefore.copyWith({.gridColumn = 0});
        insertTile(after);
        insertTile(otherAfter);
        awaitTask(service_->recordUpdateTile(kBoard, before, after));
        awaitTask(service_->recordMoveTiles(kBoard, {before, otherBefore}, {after, otherAfter}));

        // Undoing the move also puts t2 back in column 1, from column 0.
        QVERIFY(awaitTask(service_->undo(kBoard)));  // the move
        QVERIFY(sameTile(tile("t1"), before));
        QVERIFY(sameTile(tile("t2"), otherBefore));
        QVERIFY(awaitTask(service_->redo(kBoard)));
        QVERIFY(sameTile(tile("t1"), after));
        QVERIFY(sameTile(tile("t2"), otherAfter));
        QVERIFY(awaitTask(service_->undo(kBoard)));
        QVERIFY(awaitTask(service_->undo(kBoard)));  // the update
        QVERIFY(sameTile(tile("t1"), before));
        QCOMPARE(awaitTask(service_->undo(kBoard)), false);
    }

    // Records an update for a tile that was never stored. Undo still reports true, but it writes
    // no row for it, so the tiles table stays empty.
    void rowsThatNoLongerExistAreSkipped() {
        const TileEntity before = makeTile("gone", "a", 0);
        awaitTask(service_->recordUpdateTile(kBoard, before, before.copyWith({.gridColumn = 2})));
        QVERIFY(awaitTask(service_->undo(kBoard)));
        QVERIFY(!fx_->tileRow("gone"));
        QCOMPARE(fx_->count(R"(SELECT COUNT(*) FROM "tiles")"), 0);
    }

    // currentMode is the sync mode the board has when undo and redo run.
    void boardSettingsUndoAndRedo_data() {
        QTest::addColumn<BoardSyncMode>("currentMode");
        QTest::newRow("local only now") << BoardSyncMode::localOnly;
        QTest::newRow("synced now") << BoardSyncMode::synced;
    }

    // Undo and redo restore name and column count from the snapshots, but the sync mode stays
    // whatever the board has now in both directions.
    void boardSettingsUndoAndRedo() {
        QFETCH(BoardSyncMode, currentMode);
        const BoardEntity before = board(kBoard);
        const BoardEntity after = before.copyWith({.name = QString("חדש"), .gridColumns = 6, .syncMode = currentMode});
        awaitTask(boardDao_->updateBoard(BoardEntityMapper::toCompanion(after)));
        awaitTask(service_->recordBoardUpdate(kBoard, before, after));

        QVERIFY(awaitTask(service_->undo(kBoard)));
        QCOMPARE(board(kBoard).name, before.name);
        QCOMPARE(board(kBoard).gridColumns, 4);
        QCOMPARE(board(kBoard).syncMode, currentMode);
        QVERIFY(awaitTask(service_->redo(kBoard)));
        QCOMPARE(board(kBoard).name, QString("חדש"));
        QCOMPARE(board(kBoard).gridColumns, 6);
        QCOMPARE(board(kBoard).syncMode, currentMode);
    }

    // The snapshot holds the sync stamps of its time; writing them back would make the undone change look
    // synced already, and the next pull would bring the change back.
    void undoAndRedoKeepSyncStampsAndLeaveTheBoardDirty_data() {
        // boardEntry picks a settings entry or a tile-only entry. syncAhead is how many seconds
        // the sync stamp sits ahead of the clock: 0 or 3600.
        QTest::addColumn<bool>("boardEntry");
        QTest::addColumn<qint64>("syncAhead");
        QTest::newRow("settings, synced this second") << true << qint64(0);
        QTest::newRow("settings, sync stamp ahead of the clock") << true << qint64(3600);
        QTest::newRow("tile only, synced this second") << false << qint64(0);
        QTest::newRow("tile only, sync stamp ahead of the clock") << false << qint64(3600);
    }

    // Checks that after each step the sync columns and the tombstone match what was written after
    // the edit, while the undone or redone change still counts as not yet synced.
    void undoAndRedoKeepSyncStampsAndLeaveTheBoardDirty() {
        QFETCH(bool, boardEntry);
        QFETCH(qint64, syncAhead);
        const BoardEntity before = board(kBoard);
        const TileEntity t = makeTile("t1", "a", 0);
        if (boardEntry) {
            const BoardEntity after = before.copyWith({.gridRows = 7});
            awaitTask(boardDao_->updateBoard(BoardEntityMapper::toCompanion(after)));
            awaitTask(service_->recordBoardUpdate(kBoard, before, after));
        } else {
            insertTile(t);
            awaitTask(service_->recordCreateTile(kBoard, t));
        }
        // Moves 60 seconds past the edit, so the sync stamp is later than the edit's updatedAt.
        clock().advanceSeconds(60);
        const Timestamp syncedAt = clock().now().addSeconds(syncAhead);
        stampSync(kBoard, syncedAt);
        // Deleted elsewhere after the edit (a tombstone from the backend): the undo must not revive it.
        fx_->execute(R"(UPDATE "boards" SET "deleted_at" = ? WHERE "id" = ?)", {sqlTime(syncedAt), sqlText(kBoard)});

        QVERIFY(awaitTask(service_->undo(kBoard)));
        verifySyncKeptAndDirty(kBoard, syncedAt);
        // The tombstone written after the edit survives the undo unchanged.
        QCOMPARE(board(kBoard).deletedAt->secondsSinceEpoch(), syncedAt.secondsSinceEpoch());
        if (boardEntry)
            QCOMPARE(board(kBoard).gridRows, 4);
        else
            QVERIFY(!isLive("t1"));

        // A fresh stamp one second later, so redo must keep the stamp current at redo time, not
        // the one that was current at undo.
        stampSync(kBoard, syncedAt.addSeconds(1));
        QVERIFY(awaitTask(service_->redo(kBoard)));
        verifySyncKeptAndDirty(kBoard, syncedAt.addSeconds(1));
        if (boardEntry)
            QCOMPARE(board(kBoard).gridRows, 7);
        else
            QVERIFY(isLive("t1"));
    }

    // The add moved one tile out (old) and two in (n1, n2) while growing the grid. Undo deletes n1
    // and n2, revives old and returns the board to 4 columns; redo reverses all three.
    void multiAddWithGridChange() {
        const BoardEntity before = board(kBoard);
        const BoardEntity after = before.copyWith({.gridColumns = 5, .gridRows = 5});
        const TileEntity evicted = makeTile("old", "o", 0);
        const Tiles added{makeTile("n1", "a", 1), makeTile("n2", "b", 2)};
        insertTile(evicted);
        deleteTile("old");
        for (const auto& t : added) insertTile(t);
        awaitTask(boardDao_->updateBoard(BoardEntityMapper::toCompanion(after)));
        awaitTask(service_->recordMultiAdd(kBoard, before, after, added, {evicted}));

        QVERIFY(awaitTask(service_->undo(kBoard)));
        QVERIFY(!isLive("n1") && !isLive("n2"));
        QVERIFY(sameTile(tile("old"), evicted));
        QCOMPARE(board(kBoard).gridColumns, 4);
        QVERIFY(awaitTask(service_->redo(kBoard)));
        QVERIFY(sameTile(tile("n1"), added[0]) && sameTile(tile("n2"), added[1]));
        QVERIFY(!isLive("old"));
        QCOMPARE(board(kBoard).gridColumns, 5);
    }

    // The board is changed to 9 rows after recording. Because the entry carries no board snapshot,
    // undo removes the tile but keeps the 9 rows.
    void multiAddWithoutGridChangeLeavesTheSettings() {
        const TileEntity t = makeTile("n1", "a", 1);
        insertTile(t);
        awaitTask(service_->recordMultiAdd(kBoard, std::nullopt, std::nullopt, {t}, {}));
        awaitTask(boardDao_->updateBoard(BoardEntityMapper::toCompanion(board(kBoard).copyWith({.gridRows = 9}))));
        QVERIFY(awaitTask(service_->undo(kBoard)));
        QVERIFY(!isLive("n1"));
        QCOMPARE(board(kBoard).gridRows, 9);
    }

    // Undo reverts the AI edit: k moves back, r is revived, f is deleted and the name is restored.
    // The two boards the edit created are deleted with their live tiles. Tiles the user deleted in
    // between keep their own deletion time through undo and redo.
    void aiEditWithCreatedBoards() {
        const BoardEntity before = board(kBoard);
        const BoardEntity after = before.copyWith({.name = QString("AI")});
        const TileEntity kept = makeTile("k", "k", 0);
        const TileEntity keptAfter = kept.copyWith({.gridColumn = 3});
        const TileEntity removed = makeTile("r", "r", 1);
        const TileEntity fresh = makeTile("f", "f", 2);
        insertTile(keptAfter);
        insertTile(removed);
        deleteTile("r");
        insertTile(fresh);
        awaitTask(boardDao_->updateBoard(BoardEntityMapper::toCompanion(after)));
        // Two boards the edit created; on each the user later deletes one tile of their own.
        for (const QString id : {"c1", "c2"}) {
            insertBoard(makeBoard(id));
            insertTile(makeTile(id + "-live", "x", 0, id));
            insertTile(makeTile(id + "-gone", "y", 1, id));
        }
        // The last argument lists the boards the edit created, which undo deletes and redo brings
        // back.
        awaitTask(service_->recordAiBulkEdit(kBoard, {kept, removed}, {keptAfter, fresh}, before, after, {"c1", "c2"}));
        clock().advanceSeconds(30);
        deleteTile("c1-gone");
        deleteTile("c2-gone");
        // kNow + 30: the user's deletion, which falls between the record and the undo at kNow +
        // 60.
        const Timestamp userDeletion = clock().now();

        clock().advanceSeconds(30);
        QVERIFY(awaitTask(service_->undo(kBoard)));
        QVERIFY(sameTile(tile("k"), kept));
        QVERIFY(sameTile(tile("r"), removed));
        QVERIFY(!isLive("f"));
        QCOMPARE(board(kBoard).name, before.name);
        for (const QString id : {"c1", "c2"}) {
            QVERIFY(board(id).deletedAt.has_value());
            // The created board's remaining live tile is deleted along with the board.
            QVERIFY(!isLive(id + "-live"));
            QCOMPARE(tile(id + "-gone").deletedAt->secondsSinceEpoch(), userDeletion.secondsSinceEpoch());
        }

        clock().advanceSeconds(30);
        QVERIFY(awaitTask(service_->redo(kBoard)));
        QVERIFY(sameTile(tile("k"), keptAfter));
        QVERIFY(sameTile(tile("f"), fresh));
        QVERIFY(!isLive("r"));
        QCOMPARE(board(kBoard).name, QString("AI"));
        for (const QString id : {"c1", "c2"}) {
            QVERIFY(!board(id).deletedAt.has_value());
            // Redo runs at kNow + 90, and it restamps each revived board's updatedAt with that
            // clock time.
            QCOMPARE(board(id).updatedAt, clock().now());
            QVERIFY(isLive(id + "-live"));
            // Deleted by the user before the board went: it stays deleted.
            QVERIFY(!isLive(id + "-gone"));
            QCOMPARE(tile(id + "-gone").deletedAt->secondsSinceEpoch(), userDeletion.secondsSinceEpoch());
        }
    }

    // A record made after an undo discards the undone entry. Redo then has nothing, and only the
    // new entry remains in the table.
    void newRecordAfterUndoDropsTheRedo() {
        const TileEntity t = makeTile("t1", "a", 0);
        insertTile(t);
        awaitTask(service_->recordCreateTile(kBoard, t));
        QVERIFY(awaitTask(service_->undo(kBoard)));
        awaitTask(service_->recordCreateTile(kBoard, makeTile("t2", "b", 1)));
        QCOMPARE(awaitTask(service_->redo(kBoard)), false);
        QCOMPARE(entryCount(), 1);
    }

    // board-b is a different board, so any refusal there comes from a single busy state shared by
    // all boards, not from that board's stack.
    void secondUndoWhileTheFirstRunsIsRefused() {
        const TileEntity t = makeTile("t1", "a", 0);
        insertTile(t);
        awaitTask(service_->recordCreateTile(kBoard, t));
        awaitTask(service_->recordCreateTile("board-b", makeTile("t2", "b", 0, "board-b")));
        QCoro::Task<bool> first = service_->undo(kBoard);  // starts at once and waits on the database
        QCOMPARE(awaitTask(service_->undo(kBoard)), false);
        QCOMPARE(awaitTask(service_->redo("board-b")), false);  // the flag covers every board
        QCOMPARE(awaitTask(std::move(first)), true);
        // The first undo finished normally once awaited, deleting t1.
        QVERIFY(!isLive("t1"));
        QCOMPARE(awaitTask(service_->undo(kBoard)), false);  // nothing left, but no longer busy
    }

    // A before snapshot with null tiles cannot be read, so undo throws JsonFormatException. The
    // entry stays on top and the tile stays live.
    void unreadableSnapshotFailsAndKeepsTheEntry() {
        const TileEntity t = makeTile("t1", "a", 0);
        insertTile(t);
        awaitTask(service_->recordCreateTile(kBoard, t));
        // No WHERE clause: this overwrites every entry, and only one exists here.
        fx_->execute(R"(UPDATE "undo_entries" SET "before_snapshot" = '{"tiles":null}')");
        for (int attempt = 0; attempt < 2; ++attempt)  // the applying flag is cleared after the failure
            QVERIFY_THROWS_EXCEPTION(JsonFormatException, awaitTask(service_->undo(kBoard)));
        QVERIFY(awaitTask(undoDao_->getUndoTop(kBoard)).has_value());
        QVERIFY(isLive("t1"));
    }

    // A step is one change: watchers of the board's tiles and of the board see the state before and the state
    // after, never a half-undone board in between.
    void watchersSeeOneChangePerStep() {
        // The tiles start in columns 3…5 and the board at 6 columns, so every intermediate state
        // of an undo would show up as a distinct emission.
        recordThreeTilesAndTheGrid();
        QList<QList<qint64>> columns;
        auto tilesWatch = tileDao_->watchTilesForBoard(kBoard).subscribe([&columns](const std::vector<Row>& rows) {
            QList<qint64> list;
            for (const Row& row : rows) list << row.integer(tiles_col::gridColumn);
            // Sorted, so the row order the watcher delivers does not affect the comparison.
            std::sort(list.begin(), list.end());
            columns << list;
        });
        QList<Row> boards;
        auto boardWatch = boardDao_->watchBoardById(kBoard).subscribe([&boards](const std::optional<Row>& row) {
            if (row) boards << *row;
        });
        // Waits for each watcher's first emission, the current state, before anything changes.
        QTRY_COMPARE(columns.size(), 1);
        QTRY_COMPARE(boards.size(), 1);

        QVERIFY(awaitTask(service_->undo(kBoard)));
        drainWatchers();
        // Exactly one emission per step: {3,4,5} before, {0,1,2} after. A partial state such as
        // {0,4,5} would add an extra list.
        QCOMPARE(columns, (QList<QList<qint64>>{{3, 4, 5}, {0, 1, 2}}));
        QCOMPARE(boards.size(), 2);
        QCOMPARE(boards.last().integer(boards_col::gridColumns), 4);
        // The last board emission must match the stored row, not an earlier read.
        QVERIFY(boards.last() == *fx_->boardRow(kBoard));

        QVERIFY(awaitTask(service_->redo(kBoard)));
        drainWatchers();
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns.last(), (QList<qint64>{3, 4, 5}));
        QCOMPARE(boards.size(), 3);
        QCOMPARE(boards.last().integer(boards_col::gridColumns), 6);
    }

    // A write that fails anywhere in a step leaves every row as it was, the entry included, so the same step
    // can be tried again.
    void aFailingStepChangesNothing_data() {
        // undoing picks the step's direction. trigger is SQL that aborts one chosen write of that
        // step with a RAISE.
        QTest::addColumn<bool>("undoing");
        QTest::addColumn<QString>("trigger");
        // t3 is the last of the three tiles, so t1 and t2 may already be rewritten when this
        // fires; their rows must still come back unchanged.
        const QString tile = R"(CREATE TRIGGER fail BEFORE UPDATE ON tiles WHEN NEW.id = 't3' )"
                             R"(BEGIN SELECT RAISE(ABORT, 'disk full'); END)";
        const QString grid = R"(CREATE TRIGGER fail BEFORE UPDATE OF grid_columns ON boards )"
                             R"(BEGIN SELECT RAISE(ABORT, 'disk full'); END)";
        const QString flag = R"(CREATE TRIGGER fail BEFORE UPDATE ON undo_entries )"
                             R"(BEGIN SELECT RAISE(ABORT, 'disk full'); END)";
        QTest::newRow("undo, the last tile") << true << tile;
        QTest::newRow("undo, the board") << true << grid;
        QTest::newRow("undo, the entry's flag") << true << flag;
        QTest::newRow("redo, the last tile") << false << tile;
        QTest::newRow("redo, the entry's flag") << false << flag;
    }
    void aFailingStepChangesNothing() {
        QFETCH(bool, undoing);
        QFETCH(QString, trigger);
        // The redo rows undo first, so there is an entry to redo.
        recordThreeTilesAndTheGrid();
        if (!undoing) QVERIFY(awaitTask(service_->undo(kBoard)));
        // Moves the clock, so any write that got through would carry a new stamp and show up in
        // the row comparisons below.
        clock().advanceSeconds(60);
        const QStringList ids{"t1", "t2", "t3"};
        std::vector<Row> tilesBefore;
        for (const QString& id : ids) tilesBefore.push_back(*fx_->tileRow(id));
        const Row boardBefore = *fx_->boardRow(kBoard);
        // The applied count only changes when a step completes, so it shows whether the entry's
        // flag moved.
        const qint64 applied = fx_->count(R"(SELECT COUNT(*) FROM "undo_entries" WHERE "is_applied" = 1)");
        fx_->execute(trigger);

        // The trigger's abort reaches the caller as a DatabaseException.
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                 awaitTask(undoing ? service_->undo(kBoard) : service_->redo(kBoard)));
        for (std::size_t i = 0; i < tilesBefore.size(); ++i)
            QVERIFY2(*fx_->tileRow(ids[qsizetype(i)]) == tilesBefore[i], qPrintable(ids[qsizetype(i)]));
        QVERIFY(*fx_->boardRow(kBoard) == boardBefore);
        QCOMPARE(fx_->count(R"(SELECT COUNT(*) FROM "undo_entries" WHERE "is_applied" = 1)"), applied);

        // The entry waits where it was: once the fault is gone the same step goes through.
        fx_->execute(R"(DROP TRIGGER fail)");
        // With the trigger dropped, the same direction succeeds. Undo yields 4 columns with t3 in
        // column 2; redo yields 6 columns with t3 in column 5.
        QVERIFY(awaitTask(undoing ? service_->undo(kBoard) : service_->redo(kBoard)));
        QCOMPARE(board(kBoard).gridColumns, undoing ? 4 : 6);
        QCOMPARE(tile("t3").gridColumn, undoing ? 2 : 5);
    }

    // The state watcher emits once on subscribe and once per change. The second value becomes true
    // once an entry can be undone; after the undo the two swap, the first then marking that a redo
    // is possible.
    void watchedStateFollowsUndoAndRedo() {
        QList<UndoRedoState> seen;
        auto sub = service_->watchUndoRedoState(kBoard).subscribe([&](const UndoRedoState& s) { seen << s; });
        QTRY_COMPARE(seen.size(), 1);
        awaitTask(service_->recordDeleteTiles(kBoard, {makeTile("t1", "a", 0)}));
        QTRY_COMPARE(seen.size(), 2);
        QVERIFY(awaitTask(service_->undo(kBoard)));
        QTRY_COMPARE(seen.size(), 3);
        QCOMPARE(seen, (QList<UndoRedoState>{{false, false}, {false, true}, {true, false}}));
    }
};

// Runs the tests with a QCoreApplication, whose event loop serves processEvents, the QTRY waits
// and the awaited tasks.
QTEST_GUILESS_MAIN(TestUndoRedoService)
#include "test_undo_redo_service.moc"
