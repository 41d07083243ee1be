/*
 * Checks BoardWatch, which follows one board row, BoardTilesWatch, which follows one board's tile
 * list, and BoardWatches, which hands out one watch of each kind per board id. Each test builds a
 * BoardStoreFixture, writes through its repositories and then waits with QTRY_* for the watch to
 * catch up, because a watch's answers arrive through the event loop rather than at construction.
 * Data-driven tests run once for each store that stores() lists. The tests cover the states
 * loading, ready, none, failed and current, and count changed signals to show how often a watch
 * reports.
 */
#include <QSignalSpy>
#include <QtTest>

#include "presentation/board/board_watch.h"
#include "presentation/board/board_watches.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"

using namespace tovaka;
using test::awaitTask;
using test::BoardStoreFixture;
using Store = BoardStoreFixture::Store;

namespace {

// Collects tile ids in list order, so a QCOMPARE against a QStringList checks both which tiles are
// present and their order.
QStringList idsOf(const TileList& tiles) {
    QStringList ids;
    for (const auto& t : tiles) ids << t->id;
    return ids;
}

}  // namespace

// The same watches over the program's own database and over the inspection database.
class TestBoardWatch : public QObject {
    Q_OBJECT

    static void stores() {
        // The store kind is stored as an int and cast back with Store(store); every test whose
        // _data slot calls this runs once per row.
        QTest::addColumn<int>("store");
        QTest::newRow("own") << int(Store::own);
        QTest::newRow("inspection") << int(Store::inspection);
    }

private Q_SLOTS:
    void boardFollowsItsRow_data() { stores(); }
    void boardFollowsItsRow() {
        QFETCH(int, store);
        BoardStoreFixture f{Store(store)};
        f.addBoard("b1", "First");
        BoardWatch watch(f.boards(), "b1");
        QSignalSpy spy(&watch, &BoardWatch::changed);
        // Right after construction nothing has been read: the watch is loading, has no board, and
        // is not none, because none is set only once a read has found no row.
        QVERIFY(watch.isLoading());
        QVERIFY(!watch.board());
        QVERIFY(!watch.isNone());

        // QTRY_VERIFY spins the event loop until the first answer lands; the spy shows that this
        // answer raised exactly one changed signal.
        QTRY_VERIFY(watch.isReady());
        QCOMPARE(watch.board()->name, QString("First"));
        QCOMPARE(spy.count(), 1);

        // awaitTask waits only for the write; the watch hears of it later through the event loop,
        // hence the QTRY_COMPARE.
        awaitTask(f.boards().updateBoard(watch.board()->copyWith({.name = QString("Renamed")})));
        QTRY_COMPARE(watch.board()->name, QString("Renamed"));

        awaitTask(f.boards().deleteBoard("b1"));
        // A deleted board makes the watch none while it stays ready and not failed, so none is an
        // ordinary answer, not an error.
        QTRY_VERIFY(watch.isNone());
        QVERIFY(watch.isReady());
        QVERIFY(!watch.hasFailed());
    }

    void missingBoardIsNone_data() { stores(); }
    void missingBoardIsNone() {
        QFETCH(int, store);
        BoardStoreFixture f{Store(store)};
        BoardWatch watch(f.boards(), "nowhere");
        QTRY_VERIFY(watch.isReady());
        QVERIFY(watch.isNone());
        // The id given at construction is kept even when no row has it.
        QCOMPARE(watch.boardId(), QString("nowhere"));

        // A board made later under that id appears.
        f.addBoard("nowhere", "Late");
        // The board written after the first empty answer appears without building a new watch.
        QTRY_VERIFY(watch.board());
        QCOMPARE(watch.board()->name, QString("Late"));
    }

    void tilesFollowTheBoard_data() { stores(); }
    void tilesFollowTheBoard() {
        QFETCH(int, store);
        BoardStoreFixture f{Store(store)};
        f.addBoard("b1");
        f.addBoard("b2");
        f.addTile(BoardStoreFixture::tile("t2", "b1", "two", 2));
        f.addTile(BoardStoreFixture::tile("t1", "b1", "one", 1));
        f.addTile(BoardStoreFixture::tile("other", "b2"));

        // t2 is added before t1, yet the expected list has t1 first, so the order does not follow
        // insertion; the b2 tile must never appear.
        BoardTilesWatch watch(f.tiles(), "b1");
        QVERIFY(watch.isLoading());
        // Before the first read the list is empty, just as for an empty board, so only isLoading
        // tells the two apart.
        QVERIFY(watch.tiles().empty());
        QTRY_VERIFY(watch.isReady());
        QCOMPARE(idsOf(watch.tiles()), (QStringList{"t1", "t2"}));
        // Kept to check that a write to another tile leaves this shared pointer as it was.
        const auto first = watch.tiles()[0];

        QSignalSpy spy(&watch, &BoardTilesWatch::changed);
        awaitTask(f.tiles().updateTile(watch.tiles()[1]->copyWith({.wordHebrew = QString("changed")})));
        QTRY_COMPARE(watch.tiles()[1]->wordHebrew, QString("changed"));
        QCOMPARE(watch.tiles()[0], first);  // unchanged tile, same object

        // A change on another board is not this board's news.
        const int seen = int(spy.count());
        // The deletion on b2 and the new t3 together must add exactly one changed signal, so the
        // b2 deletion raised none for this watch.
        awaitTask(f.tiles().deleteTile("other"));
        f.addTile(BoardStoreFixture::tile("t3", "b1", "three", 3));
        QTRY_COMPARE(idsOf(watch.tiles()), (QStringList{"t1", "t2", "t3"}));
        QCOMPARE(int(spy.count()), seen + 1);

        awaitTask(f.tiles().deleteTile("t1"));
        QTRY_COMPARE(idsOf(watch.tiles()), (QStringList{"t2", "t3"}));
    }

    void emptyBoardHasAnEmptyList() {
        BoardStoreFixture f;
        f.addBoard("b1");
        BoardTilesWatch watch(f.tiles(), "b1");
        QTRY_VERIFY(watch.isReady());
        QVERIFY(watch.tiles().empty());
    }

    void unreadableDatabaseFails() {
        // The fixture is built with true as its second argument, and the test expects every read
        // through it to fail.
        BoardStoreFixture f(Store::own, true);
        BoardWatch board(f.boards(), "b1");
        BoardTilesWatch tiles(f.tiles(), "b1");
        // Failure arrives asynchronously like any other answer, and each watch reports its own.
        QTRY_VERIFY(board.hasFailed());
        QTRY_VERIFY(tiles.hasFailed());
        QVERIFY(board.error());
        QVERIFY(!board.errorMessage().isEmpty());
        QVERIFY(!tiles.errorMessage().isEmpty());
        // A failed watch has no board and is not none, because none needs a read that succeeded
        // and found no row.
        QVERIFY(!board.board());
        QVERIFY(!board.isNone());
        // Nothing to stand in for a read with.
        QVERIFY(!board.isCurrent());
    }

    void destroyedWatchEndsItsSubscription() {
        BoardStoreFixture f;
        f.addBoard("b1");
        // Held in unique_ptr so each can be destroyed at a chosen moment while its first read may
        // still be pending.
        auto board = std::make_unique<BoardWatch>(f.boards(), "b1");
        auto tiles = std::make_unique<BoardTilesWatch>(f.tiles(), "b1");
        // Gone before its first answer arrives, and before later writes.
        board.reset();
        tiles.reset();
        // These writes come after both watches are gone; any answer or change notice still routed
        // to them would reach freed objects.
        f.addTile(BoardStoreFixture::tile("t1", "b1"));
        awaitTask(f.boards().deleteBoard("b1"));
        // A fresh watch still sees the database; the old ones' answers went nowhere.
        BoardWatch fresh(f.boards(), "b1");
        QTRY_VERIFY(fresh.isReady());
        QVERIFY(fresh.isNone());
    }

    // A watch stands in for a read only while nothing it shows is being read again: from the moment a write to
    // its table is announced until the new value is in, it is not current.
    void aWatchIsCurrentOnlyUntilAWriteIsAnnounced_data() {
        QTest::addColumn<bool>("deleted");  // else renamed
        QTest::newRow("renamed") << false;
        QTest::newRow("deleted") << true;
    }
    void aWatchIsCurrentOnlyUntilAWriteIsAnnounced() {
        QFETCH(bool, deleted);
        BoardStoreFixture f;
        f.addBoard("b1", "One");
        BoardWatch watch(f.boards(), "b1");
        // Not current before the first answer, since nothing has been read yet.
        QVERIFY(!watch.isCurrent());
        QTRY_VERIFY(watch.isCurrent());
        QCOMPARE(watch.board()->name, QString("One"));

        // Heard after the watch has heard it.
        QList<bool> currentWhenAnnounced;
        QList<QString> shownWhenAnnounced;
        // Qt calls direct connections in the order they were made, so this lambda runs after any
        // handler the watch connected when it was built and records what the watch shows at that
        // moment.
        const QMetaObject::Connection heard = connect(&f.db(), &Database::tablesChanged, this, [&] {
            currentWhenAnnounced << watch.isCurrent();
            shownWhenAnnounced << (watch.board() ? watch.board()->name : QString());
        });
        if (deleted)
            awaitTask(f.boards().deleteBoard("b1"));
        else
            awaitTask(f.boards().updateBoard(watch.board()->copyWith({.name = QString("Renamed")})));
        QTRY_VERIFY(!currentWhenAnnounced.isEmpty());
        // Disconnected while the locals it captures by reference are still alive.
        disconnect(heard);
        // At the announcement the watch already counts its value as stale but still shows the old
        // name, One, for both a rename and a delete.
        QCOMPARE(currentWhenAnnounced.first(), false);
        QCOMPARE(shownWhenAnnounced.first(), QString("One"));

        QTRY_VERIFY(watch.isCurrent());
        if (deleted)
            QVERIFY(watch.isNone());
        else
            QCOMPARE(watch.board()->name, QString("Renamed"));
    }

    void watchesAreKeptOnePerBoard_data() { stores(); }
    void watchesAreKeptOnePerBoard() {
        QFETCH(int, store);
        BoardStoreFixture f{Store(store)};
        f.addBoard("b1", "One");
        f.addBoard("b2", "Two");
        BoardWatches watches(f.boards(), f.tiles());
        BoardWatch& one = watches.board("b1");
        // Asking twice for b1 returns the same object, so callers may keep the reference; another
        // id gives another watch.
        QCOMPARE(&watches.board("b1"), &one);
        QVERIFY(&watches.board("b2") != &one);
        QCOMPARE(&watches.tiles("b1"), &watches.tiles("b1"));
        QCOMPARE(&watches.boardRepository(), &f.boards());
        QCOMPARE(&watches.tileRepository(), &f.tiles());
        // Each kept watch loads on its own, so b2 becomes ready without any access to b1.
        QTRY_VERIFY(watches.board("b2").isReady());
        QCOMPARE(watches.board("b2").board()->name, QString("Two"));
        QTRY_VERIFY(one.isReady());
        QCOMPARE(one.board()->name, QString("One"));
    }
};

QTEST_GUILESS_MAIN(TestBoardWatch)
#include "test_board_watch.moc"
