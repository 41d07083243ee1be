/*
 * Exercises the home screen's board lists, board search and section and label preferences over a
 * database built by BoardStoreFixture. Boards are described as BoardSpec values, turned into
 * entities by boardOf and written through the store's boards DAO. A Home bundles that store, a
 * TileDao for tile-word search, in-memory preferences and the HomeState under test. List tests set
 * an active account (or none) and then wait with readyIds or searchIds, which poll until loading
 * ends. Gate and gatedSearch hold a tile-word search open so a test can finish it late and check
 * that stale results lose.
 */
#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QtTest>

#include "data/database/daos/tile_dao.h"
#include "data/providers/home_board_order.h"
#include "data/providers/home_state.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/memory_preferences.h"

namespace tovaka {

using test::awaitTask;
using test::BoardStoreFixture;

namespace {

// Base of every created and updated timestamp; BoardSpec::created is added to it, so created = 20
// gives kEpoch + 20 seconds and tests compare only relative ages.
constexpr qint64 kEpoch = 1700000000;

// Describes a board with designated initializers: a test sets only the fields it cares about, and
// the rest stay neutral (sort order 1, created at kEpoch, no account, not a template, folder or
// locked board, no remote role).
struct BoardSpec {
    QString id;
    QString name{};
    int sortOrder = 1;
    qint64 created = 0;  // seconds after kEpoch
    std::optional<QString> account{};
    bool isTemplate = false;
    bool isLocked = false;
    bool isFolder = false;
    std::optional<QString> folderId{};
    std::optional<QString> description{};
    std::optional<QString> remoteRole{};
    std::optional<QString> counterpart{};
};

// Sets createdAt and updatedAt to the same instant, kEpoch + created, and uses the id as the name
// when the spec leaves the name empty, so most specs need only an id.
BoardEntity boardOf(const BoardSpec& s) {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(kEpoch + s.created);
    return BoardEntity{.id = s.id,
                       .name = s.name.isEmpty() ? s.id : s.name,
                       .description = s.description,
                       .isTemplate = s.isTemplate,
                       .isLocked = s.isLocked,
                       .sortOrder = s.sortOrder,
                       .isFolder = s.isFolder,
                       .folderId = s.folderId,
                       .createdAt = at,
                       .updatedAt = at,
                       .remoteRole = s.remoteRole,
                       .remoteCounterpartUserId = s.counterpart,
                       .accountUserId = s.account};
}

// Shared immutable entity for tests that call the sort and merge helpers directly, with no
// database.
BoardPtr ptr(const BoardSpec& s) { return std::make_shared<const BoardEntity>(boardOf(s)); }

// Reduces a list to its ids in list order, which is what the assertions compare.
QStringList idsOf(const BoardList& boards) {
    QStringList ids;
    for (const BoardPtr& board : boards) ids << board->id;
    return ids;
}

// Two account ids; boardSet splits boards between these two accounts and boards with no account.
const QString kAnn = QStringLiteral("user-ann");
const QString kBen = QStringLiteral("user-ben");

// Boards of every kind over two accounts and none.
const std::vector<BoardSpec>& boardSet() {
    // Built once and kept for the whole run; each test writes its own copy into a fresh Home. It
    // pairs boards with equal sortOrder and different ages (ann-old, ann-new), and has folders,
    // templates, locked templates, built-in, received and managed boards, and a pack board marked
    // only by its description.
    static const std::vector<BoardSpec> set = {
        {.id = "ann-old", .sortOrder = 5, .created = 10, .account = kAnn},
        {.id = "ann-new", .sortOrder = 5, .created = 20, .account = kAnn},  // same order, newer
        {.id = "ben", .sortOrder = 6, .created = 15, .account = kBen},
        {.id = "loose", .sortOrder = 4, .created = 5},
        {.id = "ann-folder", .sortOrder = 2, .created = 5, .account = kAnn, .isFolder = true},
        {.id = "legacy-pack", .sortOrder = 40, .created = 1, .description = "tovaka_pack"},
        {.id = "ann-template", .sortOrder = 3, .created = 3, .account = kAnn, .isTemplate = true},
        {.id = "ben-template", .sortOrder = 3, .created = 4, .account = kBen, .isTemplate = true},
        {.id = "ben-special", .sortOrder = 9, .created = 30, .account = kBen, .isTemplate = true, .isLocked = true},
        {.id = "loose-special", .sortOrder = 1, .created = 40, .isTemplate = true, .isLocked = true},
        {.id = "builtin", .sortOrder = 30, .created = 2, .remoteRole = "builtin"},
        {.id = "builtin-locked", .sortOrder = 31, .created = 2, .isLocked = true, .remoteRole = "builtin"},
        {.id = "received",
         .sortOrder = 8,
         .created = 2,
         .account = kAnn,
         .remoteRole = "received",
         .counterpart = "user-cat"},
        {.id = "managed-locked",
         .sortOrder = 35,
         .created = 2,
         .account = kAnn,
         .isLocked = true,
         .remoteRole = "managed",
         .counterpart = "patient-1"},
        {.id = "managed-other",
         .sortOrder = 36,
         .created = 2,
         .account = kAnn,
         .remoteRole = "managed",
         .counterpart = "patient-2"},
    };
    return set;
}

// The home state over a real database file.
struct Home {
    // With no search function given, the tile-word search goes to the TileDao over the same
    // database, so it finds words of tiles added with addTile; tests pass their own function to
    // count searches or hold them open.
    explicit Home(std::function<QCoro::Task<QSet<QString>>(QString)> tileWords = {}) {
        if (!tileWords) {
            TileDao* dao = &tileDao;
            tileWords = [dao](QString query) { return dao->searchBoardIdsByTileWord(std::move(query)); };
        }
        state = std::make_unique<HomeState>(store.boards(), std::move(tileWords), &preferences);
    }
    // Drops the HomeState before the store, DAO and preferences it was built with; reverse member
    // order would do the same, and the reset states it outright.
    ~Home() { state.reset(); }

    // Writes one board and waits for the create to finish, so queries that run afterwards can see
    // it.
    void add(const BoardSpec& spec) { awaitTask(store.boards().createBoard(boardOf(spec))); }
    void addAll() {
        for (const BoardSpec& spec : boardSet()) add(spec);
    }
    // The word becomes findable by tile-word search on the given board.
    void addTile(const QString& id, const QString& boardId, const QString& word) {
        store.addTile(BoardStoreFixture::tile(id, boardId, word));
    }
    HomeBoardLists& lists() { return state->lists(); }

    // Declared before tileDao, because tileDao's initializer takes this store's database and
    // clock.
    BoardStoreFixture store;
    TileDao tileDao{&store.db(), store.clock()};
    MemoryPreferences preferences;
    // Built in the constructor body, after every member it receives exists.
    std::unique_ptr<HomeState> state;
};

// Polls with QTest::qWaitFor's default timeout; if the list never stops loading it returns a
// marker id instead of a partial list, so the comparison fails with a readable value.
QStringList readyIds(HomeBoardList& list) {
    if (!QTest::qWaitFor([&list] { return !list.isLoading(); })) return {QStringLiteral("<still loading>")};
    return idsOf(list.boards());
}

// Same as readyIds, for search results that report readiness instead of loading.
QStringList searchIds(BoardSearchResults& results) {
    if (!QTest::qWaitFor([&results] { return results.isReady(); })) return {QStringLiteral("<not ready>")};
    return idsOf(results.boards());
}

// Completes when open() is called: a tile-word search that finishes only when the test says so.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// Suspends until the gate emits opened and then answers with the given ids; it never finishes if
// opened is never emitted.
QCoro::Task<QSet<QString>> gatedSearch(Gate* gate, QSet<QString> answer) {
    auto opened = qCoro(gate, &Gate::opened);
    co_await opened;
    co_return answer;
}

// Answers without suspending.
QCoro::Task<QSet<QString>> immediateSearch(QSet<QString> answer) { co_return answer; }

}  // namespace

class TestHomeState : public QObject {
    Q_OBJECT

private slots:
    // By order means higher sortOrder first: c (5), then the two boards at 2 with b (created 30)
    // ahead of a (created 10), then d (1). Newest first ignores sortOrder: d 40, b 30, c 20, a 10.
    void sortOrders_data() {
        QTest::addColumn<bool>("newestFirst");
        QTest::addColumn<QStringList>("expected");
        // a: order 2 created 10; b: order 2 created 30; c: order 5 created 20; d: order 1 created 40.
        QTest::newRow("by order, ties newest first") << false << QStringList{"c", "b", "a", "d"};
        QTest::newRow("newest first, order ignored") << true << QStringList{"d", "b", "c", "a"};
    }
    void sortOrders() {
        QFETCH(bool, newestFirst);
        QFETCH(QStringList, expected);
        BoardList boards = {
            ptr({.id = "a", .sortOrder = 2, .created = 10}), ptr({.id = "b", .sortOrder = 2, .created = 30}),
            ptr({.id = "c", .sortOrder = 5, .created = 20}), ptr({.id = "d", .sortOrder = 1, .created = 40})};
        // Both helpers sort the list passed to them and return a reference to that same list; the
        // address check below rejects a returned copy.
        BoardList& sorted = newestFirst ? sortNewestFirst(boards) : sortByOrder(boards);
        QCOMPARE(&sorted, &boards);  // in place
        QCOMPARE(idsOf(boards), expected);
    }

    void listsByAccount_data() {
        QTest::addColumn<QString>("account");  // empty: signed out
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("expected");
        const QString none;
        // Signed out, the user list takes boards of every account and of none, leaving out
        // templates, folders' contents aside, the pack, built-in, received and managed boards; ben
        // (6) leads, and ann-new beats ann-old at equal order 5 by being newer.
        QTest::newRow("user, signed out: every account and none")
            << none << "user" << QStringList{"ben", "ann-new", "ann-old", "loose", "ann-folder"};
        // Signed in as Ann, ben's board drops out, and the boards with no account stay in.
        QTest::newRow("user, Ann: hers and the loose ones")
            << kAnn << "user" << QStringList{"ann-new", "ann-old", "loose", "ann-folder"};
        // Only ann-template qualifies: ben-template belongs to another account, and ann's scope
        // holds no other unlocked template.
        QTest::newRow("templates, Ann: unlocked ones in scope") << kAnn << "templates" << QStringList{"ann-template"};
        // Both unlocked templates share sortOrder 3, so the newer ben-template (created 4) comes
        // before ann-template (created 3).
        QTest::newRow("templates, signed out") << none << "templates" << QStringList{"ben-template", "ann-template"};
        // Ordered by age, not by sortOrder: by order, ben-special (9) would come before
        // loose-special (1).
        QTest::newRow("special, Ann: locked templates of every account, newest first")
            << kAnn << "special" << QStringList{"loose-special", "ben-special"};
        // builtin-locked is left out for being locked; legacy-pack (40) comes before builtin (30)
        // by order.
        QTest::newRow("pack: built-in and legacy pack boards that are not locked")
            << kAnn << "pack" << QStringList{"legacy-pack", "builtin"};
        // Boards of Ben, built-in, received and managed boards are absent, while the legacy pack
        // board and the locked loose template are present.
        QTest::newRow("all, Ann: every own board in scope by order")
            << kAnn << "all"
            << QStringList{"legacy-pack", "ann-new", "ann-old", "loose", "ann-template", "ann-folder", "loose-special"};
    }
    void listsByAccount() {
        QFETCH(QString, account);
        QFETCH(QString, list);
        QFETCH(QStringList, expected);
        Home home;
        home.addAll();
        // An empty column means signed out, which is passed as nullopt and not as an empty account
        // id.
        home.lists().setActiveAccount(account.isEmpty() ? std::nullopt : std::optional<QString>(account));
        HomeBoardLists& lists = home.lists();
        // Picks the list under test by the name in the data row; any name not listed falls to
        // allBoards.
        HomeBoardList& target = list == "user"        ? lists.userBoards()
                                : list == "templates" ? lists.templateBoards()
                                : list == "special"   ? lists.specialBoards()
                                : list == "pack"      ? lists.packBoards()
                                                      : lists.allBoards();
        QStringList ids = readyIds(target);
        if (list == "all") {
            // Equal orders have no defined order among themselves; compare them as sets.
            QCOMPARE(QSet<QString>(ids.begin(), ids.end()), QSet<QString>(expected.begin(), expected.end()));
            return;
        }
        QCOMPARE(ids, expected);
    }

    // Nothing loads before the sign-in state is known; a change of account runs the queries again.
    void listsFollowTheActiveAccount() {
        Home home;
        home.addAll();
        // Gives any query time to run; with no account state set yet, the user list must still
        // report loading.
        QTest::qWait(20);
        QVERIFY(home.lists().userBoards().isLoading());
        QSignalSpy accountChanged(&home.lists(), &HomeBoardLists::activeAccountChanged);
        home.lists().setActiveAccount(kBen);
        QCOMPARE(readyIds(home.lists().userBoards()), (QStringList{"ben", "loose"}));
        home.lists().setActiveAccount(kAnn);
        QCOMPARE(home.lists().activeAccountId(), std::optional<QString>(kAnn));
        QCOMPARE(readyIds(home.lists().userBoards()), (QStringList{"ann-new", "ann-old", "loose", "ann-folder"}));
        // One signal for each of the two account changes made after the spy was attached.
        QCOMPARE(accountChanged.count(), 2);
    }

    // A change that alters a query's rows but not the home list after filtering reaches no watcher; a real change
    // does, with the same entity objects for the boards that did not change.
    void onlyChangedListsArePublished() {
        Home home;
        home.addAll();
        home.lists().setActiveAccount(kAnn);
        HomeBoardList& user = home.lists().userBoards();
        // The ids are dropped; the call only waits for the first load so the front board can be
        // taken.
        readyIds(user);
        const BoardPtr before = user.boards().front();
        QSignalSpy changed(&user, &HomeBoardList::changed);
        // A pack board, which the user list never shows, though it changes the rows under the
        // lists.
        home.add({.id = "legacy-2", .sortOrder = 50, .description = "tovaka_pack"});
        // A template of Ann's, also absent from the user list after filtering.
        home.add({.id = "ann-template-2", .sortOrder = 9, .account = kAnn, .isTemplate = true});
        // Seeing legacy-2 in the all list shows the database change has reached the lists before
        // silence is judged.
        QTRY_COMPARE(idsOf(home.lists().allBoards().boards()).count("legacy-2"), 1);
        // Extra time for any late emission to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(changed.count(), 0);

        // sortOrder 99 puts this board above every other board of Ann's, so the user list really
        // changes.
        home.add({.id = "ann-top", .sortOrder = 99, .account = kAnn});
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(idsOf(user.boards()).first(), QStringLiteral("ann-top"));
        // The board that was first is now second and is the very same shared object, not a
        // reloaded copy.
        QCOMPARE(user.boards()[1].get(), before.get());
    }

    // With a built-in patient the pack list takes that patient's managed boards, locked ones included, and only
    // that patient's; without one it has none of them.
    void packBoardsJoinTheBuiltinPatientsManagedBoards() {
        Home home;
        home.addAll();
        home.lists().setActiveAccount(kAnn);
        HomeBoardList& pack = home.lists().packBoards();
        QCOMPARE(readyIds(pack), (QStringList{"legacy-pack", "builtin"}));
        // patient-1 is the counterpart of managed-locked only; managed-other belongs to patient-2
        // and stays out. managed-locked (order 35) lands between legacy-pack (40) and builtin
        // (30).
        home.lists().setBuiltinPatient(QStringLiteral("patient-1"));
        QTRY_COMPARE(idsOf(pack.boards()), (QStringList{"legacy-pack", "managed-locked", "builtin"}));
        home.lists().setBuiltinPatient(std::nullopt);
        QTRY_COMPARE(idsOf(pack.boards()), (QStringList{"legacy-pack", "builtin"}));
    }

    void mergeOfPackAndManagedBoards_data() {
        QTest::addColumn<QStringList>("managed");  // ids; "x" replaces the pack board "x"
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no managed boards") << QStringList{} << QStringList{"p-high", "p-low"};
        // The managed p-low (order 40) takes the place of the pack p-low (order 10) and so sorts
        // above p-high (30).
        QTest::newRow("a managed board with a pack board's id replaces it")
            << QStringList{"p-low"} << QStringList{"p-low", "p-high"};
        // m-mid (order 20) falls between p-high (30) and p-low (10).
        QTest::newRow("others are added by order") << QStringList{"m-mid"} << QStringList{"p-high", "m-mid", "p-low"};
    }
    void mergeOfPackAndManagedBoards() {
        QFETCH(QStringList, managed);
        QFETCH(QStringList, expected);
        const BoardList pack = {ptr({.id = "p-high", .sortOrder = 30}), ptr({.id = "p-low", .sortOrder = 10})};
        BoardList managedBoards;
        // The managed copy of p-low sorts above p-high, so the order shows which of the two was kept.
        for (const QString& id : managed)
            managedBoards.push_back(ptr({.id = id, .sortOrder = id == "p-low" ? 40 : 20, .isLocked = true}));
        // Called statically, with no HomeState, so only the merge rule is under test.
        const BoardList merged = PackBoardList::mergeManaged(pack, managedBoards);
        QCOMPARE(idsOf(merged), expected);
        // Only the managed copies are locked, so a locked front board shows that the managed
        // p-low, and not the pack one, was kept.
        if (managed.contains("p-low")) QVERIFY(merged.front()->isLocked);
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // A single character starts no search and yields an empty list.
        QTest::newRow("one character finds nothing") << "c" << QStringList{};
        // Length alone counts: two spaces are searched as they are and match the name "two
        // spaces".
        QTest::newRow("two spaces start a search") << "  " << QStringList{"two-spaces"};
        // Name matches newest first: cat-toys 30, in-folder 25, cat 10, cat-pack 5; then tile-word
        // matches newest first: fish 40 (catfish), dog 20 (Cat). The folder, the built-in board
        // and the received board are left out although they match.
        QTest::newRow("names ignore case; names first, then tile words, each newest first")
            << "CAT" << QStringList{"cat-toys", "in-folder", "cat", "cat-pack", "fish", "dog"};
        // cat-toys matches both by name and by its tile word toys, and appears only once.
        QTest::newRow("a board matching by name and by word is listed once, among the names")
            << "toys" << QStringList{"cat-toys"};
        // Sale matches by name and percent-word by tile; five-hundred and the tile 500 would match
        // only if % were a wildcard.
        QTest::newRow("percent is a character, not a wildcard") << "50%" << QStringList{"sale", "percent-word"};
        // axb, by name and as a tile word, would match only if _ stood for any character.
        QTest::newRow("underscore is a character, not a wildcard") << "a_b" << QStringList{"a_b", "underscore-word"};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        Home home;
        home.add({.id = "cat", .name = "cat", .created = 10});
        home.add({.id = "cat-toys", .name = "Cat toys", .created = 30});
        // A folder whose name matches; no row expects it.
        home.add({.id = "cat-folder", .name = "cat folder", .created = 50, .isFolder = true});
        home.add({.id = "in-folder", .name = "catalog", .created = 25, .folderId = "cat-folder"});
        home.add({.id = "cat-pack", .name = "cat pack", .created = 5, .description = "tovaka_pack"});
        // Matches by name and by its tile word cat, yet no row lists it, so search leaves built-in
        // boards out.
        home.add({.id = "cat-builtin", .name = "cat builtin", .created = 60, .remoteRole = "builtin"});
        home.add({.id = "cat-received", .name = "cat received", .created = 60, .remoteRole = "received"});
        home.add({.id = "dog", .name = "dog", .created = 20});
        home.add({.id = "fish", .name = "fish", .created = 40});
        home.add({.id = "two-spaces", .name = "two  spaces", .created = 1});
        home.add({.id = "sale", .name = "Sale 50%", .created = 2});
        // Decoy for the percent row.
        home.add({.id = "five-hundred", .name = "500 things", .created = 3});
        home.add({.id = "a_b", .name = "a_b", .created = 4});
        // Decoy for the underscore row.
        home.add({.id = "axb", .name = "axb", .created = 6});
        home.add({.id = "percent-word", .name = "words one", .created = 1});
        home.add({.id = "underscore-word", .name = "words two", .created = 1});
        home.add({.id = "letters-word", .name = "words three", .created = 1});
        home.addTile("t1", "dog", "Cat");
        home.addTile("t2", "fish", "catfish");
        home.addTile("t3", "cat-toys", "toys");
        home.addTile("t4", "cat-builtin", "cat");
        home.addTile("t5", "percent-word", "50%");
        // Tile-word decoys for the percent and underscore rows.
        home.addTile("t6", "letters-word", "500");
        home.addTile("t7", "underscore-word", "a_b");
        home.addTile("t8", "letters-word", "axb");
        // Signed out, as the list tests set before anything loads, so boards of every account are
        // in scope.
        home.lists().setActiveAccount(std::nullopt);
        QCOMPARE(searchIds(home.state->search().resultsFor(query)), expected);
    }

    // Each text keeps its results: going back to an earlier text shows them without searching again.
    void searchResultsStayPerText() {
        int searches = 0;
        // Filled in after construction, because the search function needs the Home it is passed
        // to; it runs only once a search starts.
        Home* homePtr = nullptr;
        Home home([&searches, &homePtr](QString query) {
            ++searches;
            return homePtr->tileDao.searchBoardIdsByTileWord(std::move(query));
        });
        homePtr = &home;
        home.add({.id = "cat", .name = "cat"});
        home.add({.id = "dog", .name = "dog"});
        home.lists().setActiveAccount(std::nullopt);
        BoardSearch& search = home.state->search();
        home.state->ui().setSearchQuery(QStringLiteral("cat"));
        QCOMPARE(search.query(), QStringLiteral("cat"));
        QCOMPARE(searchIds(search.current()), QStringList{"cat"});
        home.state->ui().setSearchQuery(QStringLiteral("dog"));
        QCOMPARE(searchIds(search.current()), QStringList{"dog"});
        // Searches run so far; going back to cat must add none.
        const int before = searches;
        home.state->ui().setSearchQuery(QStringLiteral("cat"));
        // Ready at once, without waiting, because the results kept for cat are reused.
        QVERIFY(search.current().isReady());
        QCOMPARE(idsOf(search.current().boards()), QStringList{"cat"});
        QCOMPARE(searches, before);
        // resultsFor hands out the same results object that current shows for this text.
        QCOMPARE(&search.resultsFor(QStringLiteral("cat")), &search.current());
    }

    // A search that started before a change of the boards and ends after the newer one never replaces it.
    void theNewestSearchWins() {
        Gate gate;
        int calls = 0;
        Home home([&gate, &calls](QString) {
            ++calls;
            // The first computation waits; the later ones answer at once.
            if (calls == 1) return gatedSearch(&gate, {QStringLiteral("old")});
            return immediateSearch({});
        });
        home.add({.id = "old", .name = "old one"});
        home.lists().setActiveAccount(std::nullopt);
        // Waits for the lists to load, so the first search runs against the old board only.
        QTRY_VERIFY(home.lists().allBoards().isReady());
        BoardSearchResults& results = home.state->search().resultsFor(QStringLiteral("new"));
        // Asking for results starts one tile-word search, which the gate holds.
        QCOMPARE(calls, 1);
        QVERIFY(!results.isReady());

        // The change of boards starts a second computation; its empty tile answer leaves new
        // matching by name alone.
        home.add({.id = "new", .name = "new one"});
        QTRY_COMPARE(calls, 2);
        QTRY_VERIFY(results.isReady());
        QCOMPARE(idsOf(results.boards()), QStringList{"new"});

        QSignalSpy changed(&results, &BoardSearchResults::changed);
        // Lets the older computation finish with its answer old, which must not replace the newer
        // result.
        emit gate.opened();
        QTest::qWait(50);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(idsOf(results.boards()), QStringList{"new"});
    }

    void sectionDefaults_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("expanded");
        // My boards and pack boards start expanded; templates and special boards start collapsed.
        QTest::newRow("my boards") << SectionExpandNotifier::kMyBoards << true;
        QTest::newRow("pack boards") << SectionExpandNotifier::kPackBoards << true;
        QTest::newRow("templates") << SectionExpandNotifier::kTemplateBoards << false;
        QTest::newRow("special boards") << SectionExpandNotifier::kSpecialBoards << false;
        // A remote section, keyed by its counterpart, starts expanded, as does any key not named
        // here.
        QTest::newRow("received section") << "remote:user-cat" << true;
        QTest::newRow("unknown key") << "something else" << true;
    }
    void sectionDefaults() {
        QFETCH(QString, key);
        QFETCH(bool, expanded);
        MemoryPreferences preferences;
        SectionExpandNotifier sections(&preferences);
        QCOMPARE(sections.isExpanded(key), expanded);
    }

    // Twice brings a section back to where it started, and that value is stored explicitly.
    void toggleFlipsAtOnceAndStores() {
        MemoryPreferences preferences;
        SectionExpandNotifier sections(&preferences);
        const QString key = SectionExpandNotifier::kTemplateBoards;
        // Stored under the prefix home_section_expanded. followed by the section key.
        const QString stored = QStringLiteral("home_section_expanded.") + key;
        QSignalSpy changed(&sections, &SectionExpandNotifier::changed);
        // The map published before any toggle; it is empty because defaults are not part of the
        // state.
        const QMap<QString, bool> published = sections.state();
        awaitTask(sections.toggle(key));
        QVERIFY(sections.isExpanded(key));
        // The first toggle turns the collapsed default into expanded and stores true.
        QCOMPARE(preferences.getBool(stored), std::optional<bool>(true));
        QVERIFY(published.isEmpty());  // a published map never changes
        awaitTask(sections.toggle(key));
        QVERIFY(!sections.isExpanded(key));
        QCOMPARE(preferences.getBool(stored), std::optional<bool>(false));
        QCOMPARE(changed.count(), 2);
    }

    // One stored value that is not a boolean is skipped; every other stored state still loads, and the state
    // becomes exactly what was stored.
    void loadSkipsOnlyAValueThatIsNotABoolean() {
        MemoryPreferences preferences;
        preferences.setBool(QStringLiteral("home_section_expanded.") + SectionExpandNotifier::kTemplateBoards, true);
        // A string is not taken as a flag, even one that reads as yes.
        preferences.setString(QStringLiteral("home_section_expanded.") + SectionExpandNotifier::kPackBoards,
                              QStringLiteral("yes"));
        // An integer 0 is skipped too, and not read as false.
        preferences.setInt(QStringLiteral("home_section_expanded.") + SectionExpandNotifier::kMyBoards, 0);
        preferences.setBool(QStringLiteral("home_section_expanded.remote:user-cat"), false);
        // A key outside the section prefix must not enter the state.
        preferences.setBool(QStringLiteral("magnifier_enabled"), false);
        SectionExpandNotifier sections(&preferences);
        awaitTask(sections.load());
        QVERIFY(sections.isExpanded(SectionExpandNotifier::kTemplateBoards));
        QVERIFY(!sections.isExpanded(QStringLiteral("remote:user-cat")));
        QVERIFY(sections.isExpanded(SectionExpandNotifier::kPackBoards));  // its default
        QVERIFY(sections.isExpanded(SectionExpandNotifier::kMyBoards));    // its default
        const QMap<QString, bool> expected{{SectionExpandNotifier::kTemplateBoards, true},
                                           {QStringLiteral("remote:user-cat"), false}};
        QCOMPARE(sections.state(), expected);
    }

    void controllerLabels() {
        MemoryPreferences preferences;
        preferences.setString(QStringLiteral("remote_controller_label.user-cat"), QStringLiteral("Speech therapy"));
        // An empty stored label is not loaded as a label.
        preferences.setString(QStringLiteral("remote_controller_label.user-dan"), QString());
        RemoteControllerLabelNotifier labels(&preferences);
        // Labels are read when the notifier is built; no load call is awaited here.
        QCOMPARE(labels.labels(), (QMap<QString, QString>{{"user-cat", "Speech therapy"}}));

        // Surrounding spaces are trimmed both in the running state and in the stored text.
        awaitTask(labels.setLabel(QStringLiteral("user-dan"), QStringLiteral("  School  ")));
        QCOMPARE(labels.labelFor(QStringLiteral("user-dan")), QStringLiteral("School"));
        QCOMPARE(preferences.getString(QStringLiteral("remote_controller_label.user-dan")),
                 std::optional<QString>(QStringLiteral("School")));

        // Only spaces remove the title and its stored text.
        awaitTask(labels.setLabel(QStringLiteral("user-cat"), QStringLiteral("   ")));
        QCOMPARE(labels.labelFor(QStringLiteral("user-cat")), QString());
        QVERIFY(!preferences.contains(QStringLiteral("remote_controller_label.user-cat")));
        QCOMPARE(labels.labels(), (QMap<QString, QString>{{"user-dan", "School"}}));

        // Loaded once: a later stored text is not read into the running state.
        preferences.setString(QStringLiteral("remote_controller_label.user-eve"), QStringLiteral("Late"));
        QCOMPARE(labels.labelFor(QStringLiteral("user-eve")), QString());
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestHomeState)
#include "test_home_state.moc"
