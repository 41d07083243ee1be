/*
 * Exercises BoardDao against a BoardFixture database: the table's defaults and write checks,
 * scoped and ordered queries, the dirty-sync rule, sync stamping, order rewrites and hard purges.
 * Each test builds its own fixture, most fill it with insertAll's named rows from the fx
 * namespace, and a BoardDao is built on the fixture's database and clock. Asynchronous calls are
 * resolved with awaitTask and watched queries with firstValue. The fixture's own execute and count
 * bypass the DAO to set up cases or to check what a call wrote. Failures are forced with temporary
 * SQLite triggers that raise ABORT.
 */
#include <QtTest>

#include "data/database/daos/board_dao.h"
#include "data/database/database_exception.h"
#include "data/database/tables/boards_table.h"
#include "support/await_task.h"
#include "support/board_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardFixture;
namespace fx = tovaka::test::fx;

namespace {

// The fixture's fixed current time in seconds; the row timestamps below are offsets from it, and
// the stamps and clock advances use the same unit.
constexpr qint64 T = BoardFixture::kNow;

// The first value a watched query gives.
template <typename V>
V firstValue(const WatchedQuery<V>& watched) {
    std::optional<V> value;
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a guard against hanging, not a timing check
    // The returned subscription is kept in a local so that it lasts until the function returns.
    auto sub = watched.subscribe([&](const V& v) {
        value = v;
        loop.quit();
    });
    // The subscription may deliver a value while subscribe runs, so the loop only starts if none
    // has come yet. The callback quits the loop on the first value; if the timer ends it instead,
    // the function throws.
    if (!value) loop.exec();
    if (!value) throw std::runtime_error("the watched query gave no value");
    return *value;
}

QStringList ids(const std::vector<Row>& rows) { return BoardFixture::idsOf(rows); }

// Maps an empty string to nullopt and any other name to itself, so QString test columns can
// express a null account or counterpart.
std::optional<QString> account(const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    return name;
}

// Makes every DELETE on the table fail, on the database's own connection, until dropped.
void failDeletesOn(BoardFixture& f, const QString& table) {
    // The trigger is TEMP, so it exists only on the connection that created it, and its fixed name
    // allows one such trigger per connection. RAISE(ABORT) fails the DELETE statement and so the
    // DAO call that issued it.
    f.execute(QStringLiteral("CREATE TEMP TRIGGER fail_delete BEFORE DELETE ON main.\"%1\" "
                             "BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                  .arg(table));
}

}  // namespace

class TestBoardDao : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // --- The table's defaults and write check ---

    void minimalInsertTakesTheDefaults() {
        BoardFixture f;
        BoardDao dao(&f.db(), f.clock());
        RowValues v(boardsTable());
        // Only id, name and the two timestamps are set; every value checked below must come from
        // the table's defaults.
        v.set("id", "b").set("name", "Board").set("created_at", T).set("updated_at", T);
        awaitTask(dao.insertBoard(v));
        const Row r = *f.boardRow("b");
        QCOMPARE(r.integer(boards_col::gridColumns), 4);
        QCOMPARE(r.integer(boards_col::gridRows), 4);
        QCOMPARE(r.text(boards_col::backgroundColor), QStringLiteral("#FAF8F5"));
        QCOMPARE(r.boolean(boards_col::showReadingLine), true);
        QCOMPARE(r.text(boards_col::readingLinePosition), QStringLiteral("top"));
        QCOMPARE(r.text(boards_col::defaultTileShape), QStringLiteral("rounded"));
        QCOMPARE(r.text(boards_col::readingLineDisplayMode), QStringLiteral("pictureAndWord"));
        QCOMPARE(r.text(boards_col::tileDisplayMode), QStringLiteral("pictureAndWord"));
        QCOMPARE(r.real(boards_col::defaultTextScale), 1.0);
        QCOMPARE(r.real(boards_col::defaultImageScale), 1.0);
        QCOMPARE(r.text(boards_col::creationMethod), QStringLiteral("unknown"));
        QCOMPARE(r.text(boards_col::syncMode), QStringLiteral("synced"));
        for (int col : {boards_col::keepBackgroundOnNavigation, boards_col::isTemplate, boards_col::isLocked,
                        boards_col::dynamicRowEnabled, boards_col::isFolder, boards_col::corePackColumns,
                        boards_col::visibleColumns, boards_col::sortOrder})
            QCOMPARE(r.integer(col), 0);
        // Every column declared nullable must be null after a minimal insert, so adding a nullable
        // column with a non-null default makes this loop fail.
        for (int i = 0; i < boardsTable().columnCount(); ++i)
            if (!boardsTable().column(i).notNull) QVERIFY2(isNull(r.at(i)), boardsTable().column(i).name.c_str());
    }

    // Each row breaks one write rule: updated_at missing, a name of 201 characters, or an empty
    // name. Insert and upsert must both throw InvalidDataException, and the table must stay empty.
    void refusedInsertsWriteNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withUpdatedAt");
        QTest::newRow("no updated_at") << "Board" << false;
        QTest::newRow("name of 201") << QString(201, QChar(0x05D0)) << true;
        QTest::newRow("empty name") << "" << true;
    }

    void refusedInsertsWriteNothing() {
        QFETCH(QString, name);
        QFETCH(bool, withUpdatedAt);
        BoardFixture f;
        BoardDao dao(&f.db(), f.clock());
        RowValues v(boardsTable());
        v.set("id", "b").set("name", name).set("created_at", T);
        if (withUpdatedAt) v.set("updated_at", T);
        QVERIFY_THROWS_EXCEPTION(InvalidDataException, awaitTask(dao.insertBoard(v)));
        QVERIFY_THROWS_EXCEPTION(InvalidDataException, awaitTask(dao.upsertBoard(v)));
        QCOMPARE(f.count("SELECT COUNT(*) FROM boards"), 0);
    }

    void nameOf200HebrewLettersIsStored() {
        BoardFixture f;
        BoardDao dao(&f.db(), f.clock());
        // 200 characters is the longest name accepted here, while 201 is refused in
        // refusedInsertsWriteNothing.
        const QString name(200, QChar(0x05D0));
        awaitTask(dao.insertBoard(BoardFixture::board("b", 0, std::nullopt).set("name", name)));
        QCOMPARE(f.boardRow("b")->text(boards_col::name), name);
    }

    // An update that carries no name passes the write check. It reports one changed row and keeps
    // the name 'Board b' that the fixture gave the row.
    void updateWithoutNameIsAccepted() {
        BoardFixture f;
        BoardDao dao(&f.db(), f.clock());
        f.insertBoard(BoardFixture::board("b", 0, std::nullopt));
        RowValues v(boardsTable());
        v.set("id", "b").set("deleted_at", T).set("updated_at", T);
        QCOMPARE(awaitTask(dao.updateBoard(v)), 1);
        QCOMPARE(f.boardRow("b")->optInteger(boards_col::deletedAt), std::optional<qint64>(T));
        QCOMPARE(f.boardRow("b")->text(boards_col::name), QStringLiteral("Board b"));
    }

    // A second insert with the same id throws DatabaseException. An upsert of that id updates the
    // existing row in place and returns its original rowid.
    void insertOfAnExistingIdFailsAndUpsertUpdates() {
        BoardFixture f;
        BoardDao dao(&f.db(), f.clock());
        const qint64 rowid = awaitTask(dao.insertBoard(BoardFixture::board("b", 1, std::nullopt)));
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                 awaitTask(dao.insertBoard(BoardFixture::board("b", 2, std::nullopt))));
        RowValues partial = BoardFixture::board("b", 5, std::nullopt);
        partial.set("description", "kept?");
        QCOMPARE(awaitTask(dao.upsertBoard(partial)), rowid);
        QCOMPARE(f.boardRow("b")->integer(boards_col::sortOrder), 5);
    }

    // Deleting a board row directly leaves its two tiles behind, so the schema does not cascade
    // from boards to tiles; the purges below must remove tiles themselves.
    void tilesOutliveTheirBoardRow() {
        BoardFixture f;
        f.insertAll();
        f.execute("DELETE FROM boards WHERE id = ?", {fx::aUserNew});
        QVERIFY(!f.boardRow(fx::aUserNew));
        QCOMPARE(f.count("SELECT COUNT(*) FROM tiles WHERE board_id = ?", {fx::aUserNew}), 2);
    }

    // --- Scoped and ordered queries over the fixture ---

    void watchedListsByScope_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("account");  // empty: null
        QTest::addColumn<QStringList>("expected");
        using namespace fx;
        // Expected lists are compared in order, so they also fix each query's sort. A null account
        // widens user boards to every account, and legacyPack, looseUser and keyboard appear for
        // both A and B.
        QTest::newRow("user boards, A") << "user" << accountA
                                        << QStringList{legacyPackSynced, legacyPack, aUserNew, looseUser,
                                                       aUserSynced,      aFolder,    keyboard};
        QTest::newRow("user boards, B") << "user" << accountB << QStringList{legacyPack, bUser, looseUser, keyboard};
        QTest::newRow("user boards, all accounts")
            << "user" << QString()
            << QStringList{legacyPackSynced, legacyPack, bUser, aUserNew, looseUser, aUserSynced, aFolder, keyboard};
        QTest::newRow("templates, A") << "template" << accountA << QStringList{aTemplate, aTemplateFolder};
        QTest::newRow("templates, B") << "template" << accountB << QStringList{};
        QTest::newRow("all own, B") << "all" << accountB << QStringList{legacyPack, bUser, looseUser, keyboard};
        // For received and managed mirrors, each account sees its own and the loose one. Only A
        // has templates.
        QTest::newRow("received, A") << "received" << accountA << QStringList{receivedA, receivedLoose};
        QTest::newRow("received, B") << "received" << accountB << QStringList{receivedLoose};
        QTest::newRow("managed for patient, A") << "managed" << accountA << QStringList{managedA, managedLooseUnsynced};
        QTest::newRow("managed for patient, B") << "managed" << accountB << QStringList{managedLooseUnsynced};
        QTest::newRow("built-in pack boards")
            << "builtin" << QString() << QStringList{legacyPackSynced, legacyPack, builtinMirror};
    }

    void watchedListsByScope() {
        QFETCH(QString, query);
        QFETCH(QString, account);
        QFETCH(QStringList, expected);
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        // The leading :: selects the file's helper function over the QString local of the same
        // name.
        const auto acc = ::account(account);
        std::vector<Row> rows;
        // A query name that matches none of these branches leaves rows empty.
        if (query == "user") rows = firstValue(dao.watchUserBoards(acc));
        if (query == "template") rows = firstValue(dao.watchTemplateBoards(acc));
        if (query == "all") rows = firstValue(dao.watchAllBoards(acc));
        if (query == "received") rows = firstValue(dao.watchReceivedBoards(acc));
        if (query == "managed") rows = firstValue(dao.watchManagedBoardsForRecipient(fx::patient, acc));
        if (query == "builtin") rows = firstValue(dao.watchBuiltinPackBoards());
        QCOMPARE(ids(rows), expected);
    }

    void watchedListFollowsChanges() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        std::vector<QStringList> seen;
        auto sub =
            dao.watchBuiltinPackBoards().subscribe([&](const std::vector<Row>& rows) { seen.push_back(ids(rows)); });
        // QTRY polls while processing events, so the first list may arrive after subscribe
        // returns.
        QTRY_COMPARE(seen.size(), size_t(1));
        // A change outside the list's rows gives no new list.
        awaitTask(dao.softDeleteBoard(fx::looseUser));
        awaitTask(dao.softDeleteBoard(fx::legacyPack));
        QTRY_COMPARE(seen.size(), size_t(2));
        QCOMPARE(seen.back(), (QStringList{fx::legacyPackSynced, fx::builtinMirror}));
        // A legacy pack board that becomes a mirror is no longer listed as such.
        f.execute("UPDATE boards SET remote_role = 'received' WHERE id = ?", {fx::legacyPackSynced});
        // A raw UPDATE through the fixture also reaches the watch, so the watch reacts to changes
        // in the table, not only to DAO writes.
        QTRY_COMPARE(seen.back(), QStringList{fx::builtinMirror});
    }

    // getAllBoards returns ten of the fixture's rows. getBoardById hides soft-deleted rows but
    // still returns a managed mirror, and getBoardByIdAnyState also returns deleted rows.
    // watchBoardById hides deleted rows like getBoardById.
    void reads() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        QCOMPARE(awaitTask(dao.getAllBoards()).size(), size_t(10));
        QVERIFY(!awaitTask(dao.getBoardById(fx::aUserDeleted)));
        QVERIFY(awaitTask(dao.getBoardByIdAnyState(fx::aUserDeleted)));
        QVERIFY(awaitTask(dao.getBoardById(fx::managedA)));
        QVERIFY(!awaitTask(dao.getBoardByIdAnyState("missing")));
        QVERIFY(!firstValue(dao.watchBoardById(fx::aUserDeleted)));
        QCOMPARE(firstValue(dao.watchBoardById(fx::aUserNew))->text(boards_col::id), fx::aUserNew);
        QCOMPARE(ids(awaitTask(dao.getBuiltinMirrors())), QStringList{fx::builtinMirror});
    }

    // The order is non-increasing, so the highest sort_order comes first. Deleted rows and managed
    // mirrors are left out; the other account's boards and the keyboard are kept.
    void allBoardsAreOrderedBySortOrder() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        const std::vector<Row> rows = awaitTask(dao.getAllBoards());
        for (size_t i = 1; i < rows.size(); ++i)
            QVERIFY(rows[i - 1].integer(boards_col::sortOrder) >= rows[i].integer(boards_col::sortOrder));
        QVERIFY(!ids(rows).contains(fx::aUserDeleted));
        QVERIFY(!ids(rows).contains(fx::managedA));
        QVERIFY(ids(rows).contains(fx::bUser));
        QVERIFY(ids(rows).contains(fx::keyboard));
    }

    // An empty account or counterpart becomes nullopt. A null account matches no mirror, and a
    // managed mirror also has to match the given counterpart.
    void mirrorsByRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("received of A") << "received" << fx::accountA << QString() << QStringList{fx::receivedA};
        QTest::newRow("null account matches nothing") << "received" << QString() << QString() << QStringList{};
        QTest::newRow("managed of A for patient")
            << "managed" << fx::accountA << fx::patient << QStringList{fx::managedA};
        QTest::newRow("managed of A for another") << "managed" << fx::accountA << "nobody" << QStringList{};
    }

    void mirrorsByRole() {
        QFETCH(QString, role);
        QFETCH(QString, account);
        QFETCH(QString, counterpart);
        QFETCH(QStringList, expected);
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        QCOMPARE(ids(awaitTask(dao.getMirrorsByRole(role, ::account(account), ::account(counterpart)))), expected);
    }

    // Soft-deleted boards are listed when dirty. Loose boards appear for each account, and a null
    // account gives the union of both lists. Both sides are sorted because the query's row order
    // is not under test.
    void dirtySyncableBoards_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("expected");  // sorted
        QStringList a{fx::aUserNew, fx::aUserDeleted, fx::looseUser, fx::looseTemplateDeleted};
        QStringList b{fx::bUser, fx::looseUser, fx::looseTemplateDeleted};
        QStringList all = a + QStringList{fx::bUser};
        a.sort();
        b.sort();
        all.sort();
        QTest::newRow("A") << fx::accountA << a;
        QTest::newRow("B") << fx::accountB << b;
        QTest::newRow("all accounts") << QString() << all;
    }

    void dirtySyncableBoards() {
        QFETCH(QString, account);
        QFETCH(QStringList, expected);
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        QStringList got = ids(awaitTask(dao.getDirtySyncableBoards(::account(account))));
        got.sort();
        QCOMPARE(got, expected);  // never the keyboard, a legacy pack board or a mirror
    }

    void dirtyManagedBoards() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        // For the patient, A gets its own managed mirror plus the loose one, B gets only the loose
        // one, and an unknown counterpart gets none.
        QStringList got = ids(awaitTask(dao.getDirtyManagedBoards(fx::patient, fx::accountA)));
        got.sort();
        QCOMPARE(got, (QStringList{fx::managedA, fx::managedLooseUnsynced}));
        QCOMPARE(ids(awaitTask(dao.getDirtyManagedBoards(fx::patient, fx::accountB))),
                 QStringList{fx::managedLooseUnsynced});
        QCOMPARE(ids(awaitTask(dao.getDirtyManagedBoards("nobody", std::nullopt))), QStringList{});
    }

    // A row is dirty only when updated_at or deleted_at is strictly later than last_synced_at; a
    // change in the same second counts as synced. With last_synced_at at T - 100, an update at T -
    // 99 is dirty and one at T - 100 is not.
    void dirtyRuleAtTheSecond_data() {
        QTest::addColumn<qint64>("updatedAt");
        QTest::addColumn<qint64>("deletedAt");  // 0: live
        QTest::addColumn<bool>("dirty");
        // last_synced_at is T - 100 throughout.
        QTest::newRow("changed in the second of the sync") << T - 100 << qint64(0) << false;
        QTest::newRow("changed one second later") << T - 99 << qint64(0) << true;
        QTest::newRow("changed before the sync") << T - 101 << qint64(0) << false;
        QTest::newRow("deleted in the second of the sync") << T - 100 << T - 100 << false;
        QTest::newRow("deleted one second later") << T - 100 << T - 99 << true;
    }

    void dirtyRuleAtTheSecond() {
        QFETCH(qint64, updatedAt);
        QFETCH(qint64, deletedAt);
        QFETCH(bool, dirty);
        BoardFixture f;
        BoardDao dao(&f.db(), f.clock());
        RowValues row = BoardFixture::board("b", 0, std::nullopt);
        row.set("updated_at", updatedAt).set("last_synced_at", T - 100);
        if (deletedAt) row.set("deleted_at", deletedAt);
        f.insertBoard(row);
        QCOMPARE(awaitTask(dao.getDirtySyncableBoards(std::nullopt)).size(), size_t(dirty ? 1 : 0));
        // The fixture holds only this board, so the UPDATE with no WHERE turns just this row into
        // a managed mirror for 'p', and the managed query must apply the same rule.
        f.execute("UPDATE boards SET remote_role = 'managed', remote_counterpart_user_id = 'p'");
        QCOMPARE(awaitTask(dao.getDirtyManagedBoards("p", std::nullopt)).size(), size_t(dirty ? 1 : 0));
    }

    void maxSortOrder() {
        BoardFixture f;
        BoardDao dao(&f.db(), f.clock());
        QCOMPARE(awaitTask(dao.getMaxSortOrder(fx::accountA)), 0);  // nothing matches
        f.insertBoard(BoardFixture::board("three", 3, fx::accountA));
        f.insertBoard(BoardFixture::board("seven", 7, fx::accountA));
        f.insertBoard(BoardFixture::board("deleted", 12, fx::accountA).set("deleted_at", T));
        f.insertBoard(BoardFixture::board("mirror", 30, fx::accountA).set("remote_role", "received"));
        f.insertBoard(BoardFixture::board("other account", 20, fx::accountB));
        f.insertBoard(BoardFixture::board("template", 9, std::nullopt).set("is_template", qint64(1)));
        f.insertBoard(BoardFixture::board("managed", 15, fx::accountA)
                          .set("remote_role", "managed")
                          .set("remote_counterpart_user_id", "p"));
        // With the default filter, the largest value among three (3), seven (7) and the unowned
        // template (9) is 9; the deleted row, both mirrors and the other account's row are left
        // out. Excluding templates leaves 7. With no account and no templates, the other account's
        // 20 joins. Naming a role counts only mirrors of that role and counterpart.
        QCOMPARE(awaitTask(dao.getMaxSortOrder(fx::accountA)), 9);
        QCOMPARE(awaitTask(dao.getMaxSortOrder(fx::accountA, {.isTemplate = false})), 7);
        QCOMPARE(awaitTask(dao.getMaxSortOrder(fx::accountA, {.isTemplate = true})), 9);
        QCOMPARE(awaitTask(dao.getMaxSortOrder(std::nullopt, {.isTemplate = false})), 20);
        QCOMPARE(awaitTask(dao.getMaxSortOrder(fx::accountA, {.remoteRole = "received"})), 30);
        QCOMPARE(awaitTask(dao.getMaxSortOrder(fx::accountA, {.counterpartUserId = "p", .remoteRole = "managed"})), 15);
        QCOMPARE(awaitTask(dao.getMaxSortOrder(fx::accountA, {.counterpartUserId = "q", .remoteRole = "managed"})), 0);
    }

    // --- Sync stamps ---

    void markBoardSynced() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        const Timestamp at = Timestamp::fromSecondsSinceEpoch(T + 5, false);
        // Every call stamps last_synced_at, but owners change differently: looseUser takes A, the
        // deleted loose template stays unowned, bUser keeps B, and the keyboard, given no account,
        // stays unowned.
        awaitTask(dao.markBoardSynced(fx::looseUser, at, fx::accountA));
        awaitTask(dao.markBoardSynced(fx::looseTemplateDeleted, at, fx::accountA));
        awaitTask(dao.markBoardSynced(fx::bUser, at, fx::accountA));
        awaitTask(dao.markBoardSynced(fx::keyboard, at));
        QCOMPARE(f.boardRow(fx::looseUser)->optText(boards_col::accountUserId), std::optional<QString>(fx::accountA));
        QCOMPARE(f.boardRow(fx::looseTemplateDeleted)->optText(boards_col::accountUserId), std::nullopt);
        QCOMPARE(f.boardRow(fx::bUser)->optText(boards_col::accountUserId), std::optional<QString>(fx::accountB));
        QCOMPARE(f.boardRow(fx::keyboard)->optText(boards_col::accountUserId), std::nullopt);
        for (const QString& id : {fx::looseUser, fx::looseTemplateDeleted, fx::bUser, fx::keyboard})
            QCOMPARE(f.boardRow(id)->optInteger(boards_col::lastSyncedAt), std::optional<qint64>(T + 5));
    }

    void restampMirror() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        const Row before = *f.boardRow(fx::aUserNew);
        // restampMirror changes only mirrors: on an ordinary board it returns 0 and the whole row
        // compares equal to before.
        QCOMPARE(awaitTask(dao.restampMirror(fx::aUserNew, {.remoteRole = "received", .accountUserId = "x"})), 0);
        QCOMPARE(*f.boardRow(fx::aUserNew), before);

        // On a mirror every restamp field is written, so a field left out of the options, such as
        // the counterpart email, becomes null.
        QCOMPARE(
            awaitTask(dao.restampMirror(
                fx::receivedA, {.remoteRole = "managed", .counterpartUserId = "p2", .accountUserId = fx::accountB})),
            1);
        const Row r = *f.boardRow(fx::receivedA);
        QCOMPARE(r.optText(boards_col::remoteRole), std::optional<QString>("managed"));
        QCOMPARE(r.optText(boards_col::remoteCounterpartUserId), std::optional<QString>("p2"));
        QCOMPARE(r.optText(boards_col::remoteCounterpartEmail), std::nullopt);  // a null clears
        QCOMPARE(r.optText(boards_col::accountUserId), std::optional<QString>(fx::accountB));
    }

    void claimLooseBoards() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        // Only looseUser and looseTemplateDeleted are claimed. The unowned keyboard, pack boards
        // and mirrors stay unowned, and B then owns three boards, bUser among them.
        QCOMPARE(awaitTask(dao.claimLooseBoards(fx::accountB)), 2);
        QCOMPARE(f.count("SELECT COUNT(*) FROM boards WHERE account_user_id = ?", {fx::accountB}), 3);
        for (const QString& id : {fx::looseUser, fx::looseTemplateDeleted})
            QCOMPARE(f.boardRow(id)->optText(boards_col::accountUserId), std::optional<QString>(fx::accountB));
        for (const QString& id :
             {fx::keyboard, fx::legacyPack, fx::builtinMirror, fx::receivedLoose, fx::managedLooseUnsynced})
            QCOMPARE(f.boardRow(id)->optText(boards_col::accountUserId), std::nullopt);
    }

    // --- Order rewrites ---

    void unchangedOrdersWriteNothing() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        // Moving the clock makes a real change visible as an updated_at of T + 60.
        f.clock().advanceSeconds(60);
        // An id with no row is skipped, not inserted.
        awaitTask(dao.updateBoardOrders({fx::aUserNew, fx::aUserSynced, "missing"}, {7, 4, 1}));
        QCOMPARE(f.boardRow(fx::aUserNew)->integer(boards_col::updatedAt), T - 50);  // same value: untouched
        QCOMPARE(f.boardRow(fx::aUserSynced)->integer(boards_col::sortOrder), 4);
        QCOMPARE(f.boardRow(fx::aUserSynced)->integer(boards_col::updatedAt), T + 60);
        QVERIFY(!f.boardRow("missing"));
        QCOMPARE(awaitTask(dao.getDirtySyncableBoards(fx::accountA)).size(), size_t(5));  // a-user-synced now too
    }

    void ordersCompareWithTheValuesStoredBefore() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        // The second entry matches the stored 3, so the first one's write stands.
        awaitTask(dao.updateBoardOrders({fx::aUserSynced, fx::aUserSynced}, {8, 3}));
        QCOMPARE(f.boardRow(fx::aUserSynced)->integer(boards_col::sortOrder), 8);
    }

    void orderRewriteIsAllOrNothing() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        // The trigger refuses only the second board's update, so aUserNew keeps 7 only if its own
        // write is rolled back. The trigger matches the literal id 'a-user-synced', which must
        // equal fx::aUserSynced.
        f.execute(
            "CREATE TEMP TRIGGER fail_order BEFORE UPDATE OF sort_order ON main.boards "
            "WHEN NEW.id = 'a-user-synced' BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                 awaitTask(dao.updateBoardOrders({fx::aUserNew, fx::aUserSynced}, {100, 101})));
        QCOMPARE(f.boardRow(fx::aUserNew)->integer(boards_col::sortOrder), 7);
        // Id and order lists of unequal length throw std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, awaitTask(dao.updateBoardOrders({fx::aUserNew}, {1, 2})));
    }

    // --- Purges ---

    void purgeBoardHard() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        awaitTask(dao.purgeBoardHard(fx::aUserNew));
        QVERIFY(!f.boardRow(fx::aUserNew));
        QCOMPARE(f.count("SELECT COUNT(*) FROM tiles WHERE board_id = ?", {fx::aUserNew}), 0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM undo_entries WHERE board_id = ?", {fx::aUserNew}), 0);
        // The other boards' three tiles and two undo entries remain.
        QCOMPARE(f.count("SELECT COUNT(*) FROM tiles"), 3);
        QCOMPARE(f.count("SELECT COUNT(*) FROM undo_entries"), 2);
    }

    void purgeLegacyPackBoards() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        f.execute("UPDATE boards SET deleted_at = ? WHERE id = ?", {T, fx::legacyPack});  // any state goes
        // Only the legacy pack board that was never synced goes, together with its tile and undo
        // entry.
        awaitTask(dao.purgeLegacyPackBoards());
        QVERIFY(!f.boardRow(fx::legacyPack));
        QVERIFY(!f.tileRow(fx::tileLegacy));
        QCOMPARE(f.count("SELECT COUNT(*) FROM undo_entries WHERE id = ?", {fx::undoLegacy}), 0);
        QVERIFY(f.boardRow(fx::legacyPackSynced));  // synced once
        QVERIFY(f.tileRow(fx::tileLegacySynced));
        QVERIFY(f.boardRow(fx::builtinMirror));  // a mirror, whatever its description
        QCOMPARE(f.count("SELECT COUNT(*) FROM boards"), 16);
    }

    void purgeUnstampedMirrors() {
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        // Only the loose received mirror goes, together with its tile and undo entry. The built-in
        // mirror, the owned mirrors and the loose managed mirror stay.
        awaitTask(dao.purgeUnstampedMirrors());
        QVERIFY(!f.boardRow(fx::receivedLoose));
        QVERIFY(!f.tileRow(fx::tileReceivedLoose));
        QCOMPARE(f.count("SELECT COUNT(*) FROM undo_entries WHERE id = ?", {fx::undoReceivedLoose}), 0);
        for (const QString& kept : {fx::builtinMirror, fx::receivedA, fx::managedA, fx::managedLooseUnsynced})
            QVERIFY2(f.boardRow(kept), qPrintable(kept));
        QCOMPARE(f.count("SELECT COUNT(*) FROM boards"), 16);
    }

    // Each row makes every DELETE on one table fail partway through a purge. The purge must throw
    // DatabaseException and leave tiles, undo entries and the board exactly as counted before.
    void purgesAreAllOrNothing_data() {
        QTest::addColumn<QString>("purge");
        QTest::addColumn<QString>("failingTable");
        QTest::addColumn<QString>("boardId");
        QTest::newRow("hard, boards fail") << "hard"
                                           << "boards" << fx::aUserNew;
        QTest::newRow("hard, undo fails") << "hard"
                                          << "undo_entries" << fx::aUserNew;
        QTest::newRow("legacy, boards fail") << "legacy"
                                             << "boards" << fx::legacyPack;
        QTest::newRow("mirrors, boards fail") << "mirrors"
                                              << "boards" << fx::receivedLoose;
        QTest::newRow("mirrors, undo fails") << "mirrors"
                                             << "undo_entries" << fx::receivedLoose;
    }

    void purgesAreAllOrNothing() {
        QFETCH(QString, purge);
        QFETCH(QString, failingTable);
        QFETCH(QString, boardId);
        BoardFixture f;
        f.insertAll();
        BoardDao dao(&f.db(), f.clock());
        const qint64 tiles = f.count("SELECT COUNT(*) FROM tiles");
        const qint64 undo = f.count("SELECT COUNT(*) FROM undo_entries");
        failDeletesOn(f, failingTable);
        // failed stays false if no exception escapes or the purge name matches no branch, and
        // QVERIFY then fails.
        bool failed = false;
        try {
            if (purge == "hard") awaitTask(dao.purgeBoardHard(boardId));
            if (purge == "legacy") awaitTask(dao.purgeLegacyPackBoards());
            if (purge == "mirrors") awaitTask(dao.purgeUnstampedMirrors());
        } catch (const DatabaseException&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(f.count("SELECT COUNT(*) FROM tiles"), tiles);  // deleted first, then rolled back
        QCOMPARE(f.count("SELECT COUNT(*) FROM undo_entries"), undo);
        QVERIFY(f.boardRow(boardId));
    }
};

// The GUILESS main creates a QCoreApplication, which the event loops in firstValue and QTRY need.
QTEST_GUILESS_MAIN(TestBoardDao)
#include "test_board_dao.moc"
