/*
 * Tests of the full sync run (BoardSyncService::syncAll) against a fixture that answers as the
 * backend from a fake HTTP server and holds a session, a board store and hooks. Each test scripts
 * the answers to the board manifest (GET /api/sync/boards), to per-board rows and to other
 * endpoints, and starts the service. It then awaits the run's SyncReport and checks the report,
 * the sync statuses recorded, the requests made, the stored boards and tiles, and the "[Sync]" log
 * lines. Most tests build a fresh fixture, so no state passes between them.
 */
#include <QtTest>

#include "support/await_task.h"
#include "support/board_sync_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardSyncFixture;
using Json = nlohmann::ordered_json;

namespace {

// The fixture's fixed present in seconds. Every time in these tests is an offset from it, so at(T
// - 10) means ten seconds before the run.
constexpr qint64 T = BoardSyncFixture::kNow;
// The signed-in account. kOther owns boards that a run of kUser must leave alone.
const QString kUser = QStringLiteral("user-a");
const QString kOther = QStringLiteral("user-b");

// Turns a second count into a Timestamp with the fixture's own conversion, so the times here match
// the ones the fixture builds.
Timestamp at(qint64 seconds) { return BoardSyncFixture::at(seconds); }

// An already finished task. A hook returns it when its only job is to note when it was called.
QCoro::Task<> nothingLeft() { co_return; }

// The local copy a manifest entry meets.
enum class Local { none, ownOlder, ownNewer, ownLocalOnly, ownDeleted, ownSameRevision, receivedOlder };

// The server's copy of "b1": changed at T - 100 and 250 microseconds.
const Timestamp kServerTime = Timestamp::fromMicrosecondsSinceEpoch((T - 100) * 1'000'000 + 250, true);

// Builds the local "b1" for one Local kind. The base is an own board of kUser, made at T - 500 and
// last synced then. That base serves as ownOlder, because the server's time T - 100 is later. Each
// other kind changes one or two fields. Local::none never reaches here, because the caller stores
// nothing for it.
BoardEntity localCopy(Local kind) {
    BoardEntity board = BoardSyncFixture::makeBoard(QStringLiteral("b1"), T - 500);
    board.name = QStringLiteral("Local name");
    board.accountUserId = kUser;
    board.lastSyncedAt = at(T - 500);
    switch (kind) {
        case Local::ownNewer:
            // Changed at T - 10, which is after the last sync at T - 500 and after the server's T
            // - 100, so the local change is the newer one.
            board.updatedAt = at(T - 10);
            break;
        case Local::ownLocalOnly:
            board.syncMode = BoardSyncMode::localOnly;
            break;
        case Local::ownDeleted:
            // Deleted at T - 600 and synced at that moment, so the tombstone is already known to
            // the server.
            board.deletedAt = at(T - 600);
            board.lastSyncedAt = at(T - 600);
            break;
        case Local::ownSameRevision:
            // The revision equals kServerTime down to the 250 microseconds: (T - 100) * 1'000'000
            // + 250. A comparison in whole seconds could not tell these apart.
            board.updatedAt = at(T - 2000);
            board.lastSyncedAt = at(T - 2000);
            board.serverRevisionUs = kServerTime.microsecondsSinceEpoch();
            break;
        case Local::receivedOlder:
            // A mirror of author-1's board, which the rows of a local-only device must leave
            // unfetched.
            board.remoteRole = QStringLiteral("received");
            board.remoteCounterpartUserId = QStringLiteral("author-1");
            break;
        default:
            break;
    }
    return board;
}

}  // namespace

// Registers SyncStatus and Local with Qt's metatype system, so the data tables can hold them and
// QFETCH can read them.
Q_DECLARE_METATYPE(tovaka::SyncStatus)
Q_DECLARE_METATYPE(Local)

class TestBoardSyncFull : public QObject {
    Q_OBJECT

private slots:
    // The program's services go with the sync service; a reply that arrives after that must not reach them.
    void aRunThatOutlivesItsServiceTouchesNothing() {
        // With no runs joined, the service should stop with a request still open and leave the
        // store empty.
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        // The manifest comes as a stream that the test keeps open, so the run is still waiting on
        // it when the service stops.
        auto manifest = FakeHttpStream::create();
        f.server.route("GET", "/api/sync/boards", [manifest](const FakeHttpRequest&) {
            return FakeHttpResponse::streamed(200, "application/json", manifest);
        });
        f.replyJson("GET", "/api/sync/boards/b1",
                    BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard("b1"), {}, at(T - 10)));
        BoardSyncService& sync = f.start();
        auto run = sync.syncAll();
        // QTRY_COMPARE polls the event loop until the manifest request has actually been sent.
        QTRY_COMPARE(f.requestsTo("GET", "/api/sync/boards").size(), 1);
        f.stop();
        // This entry would be fetched in a live run. Writing it only after stop shows that a reply
        // that comes too late changes nothing.
        manifest->write(
            QByteArray::fromStdString(Json::array({BoardSyncFixture::manifestEntry("b1", at(T - 10))}).dump()));
        manifest->finish();
        awaitTask(std::move(run));
        // The only status recorded is the opening syncing; the stopped run reports neither idle
        // nor error.
        QCOMPARE(f.statuses, std::vector<SyncStatus>{SyncStatus::syncing});
        QVERIFY(f.requestsTo("GET", "/api/sync/boards/b1").isEmpty());
        QVERIFY(!f.board("b1"));
    }

    void secondSyncAllJoinsTheRunningOne() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        // One entry whose local copy is missing, so a single run pulls exactly one board.
        f.replyJson("GET", "/api/sync/boards", Json::array({BoardSyncFixture::manifestEntry("b1", at(T - 10))}));
        f.replyJson("GET", "/api/sync/boards/b1",
                    BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard("b1"), {}, at(T - 10)));
        BoardSyncService& sync = f.start();

        // Both calls come before either is awaited, so the second finds the first still running.
        auto first = sync.syncAll();
        auto second = sync.syncAll();
        const SyncReport a = awaitTask(std::move(first));
        const SyncReport b = awaitTask(std::move(second));

        // The second caller gets the first run's report, and the fixed-count checks below show
        // that the backend saw only one run.
        QCOMPARE(a, (SyncReport{.pulled = 1}));
        QCOMPARE(b, a);
        QCOMPARE(f.requestsTo("GET", "/api/sync/boards").size(), 1);
        QCOMPARE(f.requestsTo("GET", "/api/sync/boards/b1").size(), 1);
        QCOMPARE(f.statuses, (std::vector<SyncStatus>{SyncStatus::syncing, SyncStatus::idle}));
        QVERIFY(f.syncLines().contains("[Sync] syncAll -> SyncReport(pulled: 1, pushed: 0, tombstoned: 0, failed: 0)"));

        // A run after the first has ended is a new run.
        awaitTask(sync.syncAll());
        // Once the first run is over, syncAll starts anew and asks for the manifest a second time.
        QCOMPARE(f.requestsTo("GET", "/api/sync/boards").size(), 2);
    }

    void runWithoutAccountDoesNothing() {
        BoardSyncFixture f;
        f.routeQuietBackend();
        BoardSyncService& sync = f.start();
        // With no session at all, the run returns an empty report at once.
        QCOMPARE(awaitTask(sync.syncAll()), SyncReport{});

        // A session whose account is not known yet.
        const AuthSession noId(QStringLiteral("jwt"), QStringLiteral("ann@example.org"));
        // Writes a session without a user id into the secure store under the auth service's key,
        // and bootstrap then loads it as the current session.
        f.secureStore.values.insert(QString::fromLatin1(AuthService::kSessionKey),
                                    QString::fromStdString(noId.toJson().dump()));
        awaitTask(f.auth().bootstrap());
        QCOMPARE(awaitTask(sync.syncAll()), SyncReport{});

        // Neither case records a status or sends a request under /api/sync or /api/remote-control.
        QVERIFY(f.statuses.empty());
        QVERIFY(f.requestsUnder("GET", "/api/sync").isEmpty());
        QVERIFY(f.requestsUnder("GET", "/api/remote-control").isEmpty());
        QVERIFY(f.syncLines().contains("[Sync] skipped: session has no userId yet"));
    }

    void unreachableBackendEndsTheRunEarly_data() {
        // When true, the controllers request fails before the manifest; a manifestStatus of 0
        // instead makes the manifest itself fail to connect.
        QTest::addColumn<bool>("controllersOffline");
        QTest::addColumn<int>("manifestStatus");  // 0: offline
        QTest::addColumn<SyncStatus>("finalStatus");
        // A backend that cannot be reached ends the run as idle, while a 500 reply ends it as
        // error.
        QTest::newRow("offline at the controllers") << true << 200 << SyncStatus::idle;
        QTest::newRow("offline at the manifest") << false << 0 << SyncStatus::idle;
        QTest::newRow("manifest answered with an error") << false << 500 << SyncStatus::error;
    }

    void unreachableBackendEndsTheRunEarly() {
        QFETCH(bool, controllersOffline);
        QFETCH(int, manifestStatus);
        QFETCH(SyncStatus, finalStatus);
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        if (controllersOffline) f.replyOffline("GET", "/api/remote-control/controllers");
        if (manifestStatus == 0)
            f.replyOffline("GET", "/api/sync/boards");
        else
            f.replyJson("GET", "/api/sync/boards", Json::array({BoardSyncFixture::manifestEntry("b1", at(T))}),
                        manifestStatus);
        // A board of kUser that was never synced, which a full run would otherwise push.
        BoardEntity dirty = BoardSyncFixture::makeBoard("dirty");
        dirty.accountUserId = kUser;
        f.putBoard(dirty);

        // Whatever the failure, nothing is pulled, pushed or counted as failed.
        QCOMPARE(awaitTask(f.start().syncAll()), SyncReport{});

        QCOMPARE(f.statuses, (std::vector<SyncStatus>{SyncStatus::syncing, finalStatus}));
        // The manifest is asked for only when the controllers answered.
        QCOMPARE(f.requestsTo("GET", "/api/sync/boards").isEmpty(), controllersOffline);
        // No per-board fetch, push or built-in list follows a failed manifest.
        QCOMPARE(f.requestsUnder("GET", "/api/sync/boards/").size(), 0);
        QCOMPARE(f.requestsUnder("POST", "/api/sync").size(), 0);
        QCOMPARE(f.requestsUnder("GET", "/api/sync/builtin-boards").size(), 0);
        // The dirty board is never stamped as synced.
        QVERIFY(!f.board("dirty")->lastSyncedAt);
    }

    void manifestEntryAgainstItsLocalCopy_data() {
        // The kind of local "b1" the entry meets.
        QTest::addColumn<Local>("local");
        QTest::addColumn<QString>("serverTime");  // "" for none
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("deviceLocalOnly");
        // Whether the server row is fetched, which also counts as pulled.
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<int>("tombstoned");
        // The server's time as ISO 8601, with its microseconds kept.
        const QString newer = kServerTime.toIso8601();
        QTest::newRow("no local copy") << Local::none << newer << false << false << true << 0;
        QTest::newRow("local copy older") << Local::ownOlder << newer << false << false << true << 0;
        QTest::newRow("local copy changed after the server")
            << Local::ownNewer << newer << false << false << false << 0;
        QTest::newRow("same revision to the microsecond")
            << Local::ownSameRevision << newer << false << false << false << 0;
        QTest::newRow("local-only board") << Local::ownLocalOnly << newer << false << false << false << 0;
        QTest::newRow("local-only board, deleted on the server")
            << Local::ownLocalOnly << newer << true << false << false << 0;
        // Without a time the entry is fetched only if the device has no copy; with a copy and an
        // unreadable time, the copy stays as it is.
        QTest::newRow("no time, no local copy") << Local::none << "" << false << false << true << 0;
        QTest::newRow("unreadable time, local copy") << Local::ownOlder << "yesterday" << false << false << false << 0;
        // Only an own synced copy is tombstoned by a server deletion. A copy that is already
        // deleted, a local-only board, or no copy at all yields 0.
        QTest::newRow("deleted on the server") << Local::ownOlder << newer << true << false << false << 1;
        QTest::newRow("deleted on both sides") << Local::ownDeleted << newer << true << false << false << 0;
        QTest::newRow("deleted, never here") << Local::none << newer << true << false << false << 0;
        // On a local-only device, only an own board that was already synced is fetched.
        QTest::newRow("local-only device, server-only board") << Local::none << newer << false << true << false << 0;
        QTest::newRow("local-only device, received board")
            << Local::receivedOlder << newer << false << true << false << 0;
        QTest::newRow("local-only device, synced own board") << Local::ownOlder << newer << false << true << true << 0;
    }

    void manifestEntryAgainstItsLocalCopy() {
        QFETCH(Local, local);
        QFETCH(QString, serverTime);
        QFETCH(bool, deleted);
        QFETCH(bool, deviceLocalOnly);
        QFETCH(bool, fetched);
        QFETCH(int, tombstoned);
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        if (local != Local::none) f.putBoard(localCopy(local));
        // The entry is built with no time so that the next line can put the raw string in, and an
        // unreadable value then reaches the service unchanged.
        Json entry = BoardSyncFixture::manifestEntry("b1", std::nullopt, deleted);
        if (!serverTime.isEmpty()) entry["client_updated_at"] = serverTime.toStdString();
        f.replyJson("GET", "/api/sync/boards", Json::array({entry}));
        BoardEntity server = BoardSyncFixture::makeBoard("b1");
        server.name = QStringLiteral("Server name");
        f.replyJson("GET", "/api/sync/boards/b1", BoardSyncFixture::boardRow(server, {}, kServerTime));
        // The hook is set and then cleared again unless the row asks for a local-only device, so
        // an unset hook counts as a device that syncs.
        f.hooks.deviceLocalOnly = []() -> QCoro::Task<bool> { co_return true; };
        if (!deviceLocalOnly) f.hooks.deviceLocalOnly = nullptr;
        // A snapshot taken before the run, so the checks can compare field by field.
        const BoardPtr before = f.board("b1");

        const SyncReport report = awaitTask(f.start().syncAll());

        QCOMPARE(f.requestsTo("GET", "/api/sync/boards/b1").size(), fetched ? 1 : 0);
        QCOMPARE(report.pulled, fetched ? 1 : 0);
        QCOMPARE(report.tombstoned, tombstoned);
        QCOMPARE(report.failed, 0);
        const BoardPtr after = f.board("b1");
        // A fetched row replaces the name and is claimed for the signed-in account.
        if (fetched) {
            QCOMPARE(after->name, QStringLiteral("Server name"));
            QCOMPARE(after->accountUserId, std::optional<QString>(kUser));
        } else if (before) {
            QCOMPARE(after->name, before->name);
            QCOMPARE(after->remoteRole, before->remoteRole);
            QCOMPARE(after->accountUserId, before->accountUserId);
            // A copy that was not fetched keeps its fields. It is deleted only if it was already
            // deleted or the run tombstoned it.
            QCOMPARE(after->deletedAt.has_value(), before->deletedAt.has_value() || tombstoned == 1);
        } else {
            QVERIFY(!after);
        }
    }

    void receivedBoardsFollowTheirAuthor() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        // author-1 comes with an e-mail and author-3 without one. author-2 is missing, which makes
        // it an author whose address is no longer known.
        f.replyJson("GET", "/api/remote-control/controllers",
                    Json::array({Json{{"controller_user_id", "author-1"}, {"controller_email", "one@x.org"}},
                                 Json{{"controller_user_id", "author-3"}}}));
        // A mirror from an author whose e-mail is not known any more, and one that the manifest now lists as own.
        BoardEntity unknownAuthor = BoardSyncFixture::makeBoard("from-2", T - 500);
        // A received mirror of author-2 whose stored e-mail must outlive the missing controller
        // record.
        unknownAuthor.remoteRole = QStringLiteral("received");
        unknownAuthor.remoteCounterpartUserId = QStringLiteral("author-2");
        unknownAuthor.remoteCounterpartEmail = QStringLiteral("two@x.org");
        unknownAuthor.accountUserId = kUser;
        f.putBoard(unknownAuthor);
        // A copy of that mirror under a new id; its manifest entry below carries no author.
        BoardEntity nowOwn = unknownAuthor;
        nowOwn.id = QStringLiteral("now-own");
        f.putBoard(nowOwn);

        // Entries that carry author_user_id are boards received from that author.
        Json fromOne = BoardSyncFixture::manifestEntry("from-1", at(T - 10));
        fromOne["author_user_id"] = "author-1";
        Json fromTwo = BoardSyncFixture::manifestEntry("from-2", at(T - 10));
        fromTwo["author_user_id"] = "author-2";
        f.replyJson("GET", "/api/sync/boards",
                    Json::array({fromOne, fromTwo, BoardSyncFixture::manifestEntry("now-own", at(T - 1000))}));
        for (const char* id : {"from-1", "from-2"}) {
            f.replyJson("GET", QStringLiteral("/api/sync/boards/") + id,
                        BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard(id), {}, at(T - 10)));
        }

        QCOMPARE(awaitTask(f.start().syncAll()).pulled, 2);

        const BoardPtr one = f.board("from-1");
        QCOMPARE(one->remoteRole, std::optional<QString>("received"));
        QCOMPARE(one->remoteCounterpartUserId, std::optional<QString>("author-1"));
        // The e-mail comes from the controllers list.
        QCOMPARE(one->remoteCounterpartEmail, std::optional<QString>("one@x.org"));
        // author-2 is not in the list, so the stored e-mail is kept and not cleared.
        QCOMPARE(f.board("from-2")->remoteCounterpartEmail, std::optional<QString>("two@x.org"));
        const BoardPtr own = f.board("now-own");
        // An entry without an author makes the board own again: its received fields are cleared
        // and its account is kept.
        QCOMPARE(own->remoteRole, std::nullopt);
        QCOMPARE(own->remoteCounterpartUserId, std::nullopt);
        QCOMPARE(own->remoteCounterpartEmail, std::nullopt);
        QCOMPARE(own->accountUserId, std::optional<QString>(kUser));
    }

    void staleReceivedMirrorsArePurgedByTheRunsStart() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        // Stores a received mirror of kUser made at T - 3000, with an optional last sync time and
        // one tile of its own.
        const auto mirror = [&](const QString& id, std::optional<qint64> syncedAt) {
            BoardEntity board = BoardSyncFixture::makeBoard(id, T - 3000);
            board.remoteRole = QStringLiteral("received");
            board.accountUserId = kUser;
            if (syncedAt) board.lastSyncedAt = at(*syncedAt);
            f.putBoard(board);
            f.putTile(BoardSyncFixture::makeTile(id + QStringLiteral("-tile"), id));
        };
        // These three are absent from the manifest. A mirror last synced at or before the run's
        // start (T - 10 and T) is purged, while one synced later (T + 1) or never synced stays.
        mirror("synced-before", T - 10);
        mirror("synced-at-start", T);
        mirror("synced-after-start", T + 1);
        mirror("never-synced", std::nullopt);
        // Listed in the manifest, so it stays even though it was synced before the run.
        mirror("listed", T - 10);
        f.replyJson("GET", "/api/sync/boards", Json::array({BoardSyncFixture::manifestEntry("listed", at(T - 3000))}));

        awaitTask(f.start().syncAll());

        // Only the two mirrors synced at or before the run's start are gone.
        QCOMPARE(f.boardIds(), QStringList({"listed", "never-synced", "synced-after-start"}));
        // A purge also removes the mirror's tiles.
        QCOMPARE(f.tiles("synced-before").size(), size_t(0));
        QVERIFY(
            f.syncLines().contains("[Sync] purging stale received mirror synced-before (absent from server manifest)"));
    }

    void rowWithoutUsableBoardIsNotStored_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("logged");
        // A payload without a board is dropped without a word: no log line names b1.
        QTest::newRow("payload without board") << QByteArray(R"({"id":"b1","payload":{"tiles":[]}})") << QString();
        QTest::newRow("payload is not an object")
            << QByteArray(R"({"id":"b1","payload":"gone"})") << "[Sync] pull payload missing/invalid for b1";
        // The board's name is a number and cannot be read; the log line starts with this prefix
        // and goes on with the error.
        QTest::newRow("board of an unreadable shape")
            << QByteArray(R"({"id":"b1","payload":{"board":{"id":"b1","name":7}}})")
            << "[Sync] materialize failed for b1: ";
    }

    void rowWithoutUsableBoardIsNotStored() {
        QFETCH(QByteArray, row);
        QFETCH(QString, logged);
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        f.replyJson("GET", "/api/sync/boards", Json::array({BoardSyncFixture::manifestEntry("b1", at(T))}));
        f.server.route("GET", "/api/sync/boards/b1",
                       [row](const FakeHttpRequest&) { return FakeHttpResponse::json(200, row); });

        // A dropped row counts neither as pulled nor as failed, so the report stays empty and the
        // status ends as idle.
        QCOMPARE(awaitTask(f.start().syncAll()), SyncReport{});

        QVERIFY(!f.board("b1"));
        QCOMPARE(f.statuses.back(), SyncStatus::idle);
        const QStringList lines = f.syncLines();
        if (logged.isEmpty()) {
            QCOMPARE(lines.filter("b1").size(), 0);
        } else {
            QCOMPARE(lines.filter(logged).size(), 1);
        }
    }

    void refusedEntryCountsAndTheOthersGoOn() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        // An id with a path in it is refused without being fetched; the other entry still goes
        // through.
        f.replyJson("GET", "/api/sync/boards",
                    Json::array({BoardSyncFixture::manifestEntry("../up", at(T)),
                                 BoardSyncFixture::manifestEntry("b2", at(T))}));
        f.replyJson("GET", "/api/sync/boards/b2",
                    BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard("b2"), {}, at(T)));

        const SyncReport report = awaitTask(f.start().syncAll());

        // The refused entry counts as failed, which ends the run in error even though b2 was
        // pulled.
        QCOMPARE(report, (SyncReport{.pulled = 1, .failed = 1}));
        QCOMPARE(f.statuses.back(), SyncStatus::error);
        // Only b2 gets a per-board request.
        QCOMPARE(f.requestsUnder("GET", "/api/sync/boards/").size(), 1);
        QVERIFY(f.board("b2"));
    }

    void anotherAccountsBoardIsNeverOverwritten() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        // Another account's own board on this device, and its tile.
        BoardEntity theirs = BoardSyncFixture::makeBoard("shared", T - 3000);
        // Owned by kOther and older than the entry at T - 10, so only ownership can stop the
        // fetch.
        theirs.name = QStringLiteral("Their board");
        theirs.accountUserId = kOther;
        theirs.lastSyncedAt = at(T - 3000);
        f.putBoard(theirs);
        f.putTile(BoardSyncFixture::makeTile("their-tile", "shared", "theirs"));
        f.replyJson("GET", "/api/sync/boards", Json::array({BoardSyncFixture::manifestEntry("shared", at(T - 10))}));
        BoardEntity server = BoardSyncFixture::makeBoard("shared");
        server.name = QStringLiteral("Server board");
        f.replyJson(
            "GET", "/api/sync/boards/shared",
            BoardSyncFixture::boardRow(server, {BoardSyncFixture::makeTile("server-tile", "shared")}, at(T - 10)));

        const SyncReport report = awaitTask(f.start().syncAll());

        // The conflict counts as a single failure and nothing is pulled.
        QCOMPARE(report, (SyncReport{.failed = 1}));
        QCOMPARE(f.statuses.back(), SyncStatus::error);
        const BoardPtr kept = f.board("shared");
        QCOMPARE(kept->name, QStringLiteral("Their board"));
        QCOMPARE(kept->accountUserId, std::optional<QString>(kOther));
        // The server's tile is not merged in; the other account's tile stays alone.
        const std::vector<TileEntity> tiles = f.tiles("shared");
        QCOMPARE(tiles.size(), size_t(1));
        QCOMPARE(tiles.front().id, QStringLiteral("their-tile"));
        // The conflict is logged exactly once.
        QCOMPARE(f.syncLines().filter("belongs to another account").size(), 1);
        QVERIFY(f.syncLines().contains("[Sync] board shared belongs to another account; skipped"));
    }

    // An entry of the account's own list whose id this device holds as a board of another kind or owner: a copy
    // managed for a patient, a built-in board, a board received from another author, or, for an entry from an
    // author, one of the account's own boards. The board is neither restamped, deleted nor replaced, and the
    // entry counts as failed.
    void entryNeverTakesABoardOfAnotherKind_data() {
        // An empty role means an own board.
        QTest::addColumn<QString>("role");  // of the local board; "" for an own board
        QTest::addColumn<QString>("counterpart");
        QTest::addColumn<QString>("author");  // of the entry; "" for none
        QTest::addColumn<bool>("deleted");
        // Each case is tried with both a live entry and a deleted one.
        for (const bool deleted : {false, true}) {
            const char* state = deleted ? ", deleted entry" : ", live entry";
            QTest::newRow(qPrintable(QStringLiteral("managed copy") + state)) << "managed"
                                                                              << "p1"
                                                                              << "" << deleted;
            QTest::newRow(qPrintable(QStringLiteral("built-in board") + state)) << "builtin"
                                                                                << "staff-1"
                                                                                << "" << deleted;
            QTest::newRow(qPrintable(QStringLiteral("received from another author") + state)) << "received"
                                                                                              << "author-1"
                                                                                              << "author-2" << deleted;
            QTest::newRow(qPrintable(QStringLiteral("own board, entry from an author") + state))
                << ""
                << ""
                << "author-2" << deleted;
        }
    }

    void entryNeverTakesABoardOfAnotherKind() {
        QFETCH(QString, role);
        QFETCH(QString, counterpart);
        QFETCH(QString, author);
        QFETCH(bool, deleted);
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        BoardEntity local = BoardSyncFixture::makeBoard("b1", T - 500);
        local.name = QStringLiteral("Local name");
        local.lastSyncedAt = at(T - 500);
        if (!role.isEmpty()) local.remoteRole = role;
        if (!counterpart.isEmpty()) local.remoteCounterpartUserId = counterpart;
        // The built-in board has no account of its own; every other kind belongs to kUser.
        if (role != "builtin") local.accountUserId = kUser;
        f.putBoard(local);
        f.putTile(BoardSyncFixture::makeTile("local-tile", "b1"));
        const BoardPtr before = f.board("b1");
        Json entry = BoardSyncFixture::manifestEntry("b1", kServerTime, deleted);
        if (!author.isEmpty()) entry["author_user_id"] = author.toStdString();
        f.replyJson("GET", "/api/sync/boards", Json::array({entry}));
        BoardEntity server = BoardSyncFixture::makeBoard("b1");
        server.name = QStringLiteral("Server name");
        f.replyJson("GET", "/api/sync/boards/b1",
                    BoardSyncFixture::boardRow(server, {BoardSyncFixture::makeTile("server-tile", "b1")}, kServerTime));
        // The built-in list still has the built-in board, unchanged.
        if (role == "builtin")
            f.replyJson("GET", "/api/sync/builtin-boards",
                        Json::array({BoardSyncFixture::manifestEntry("b1", at(T - 500))}));

        // One failure and nothing else, whether the entry is live or deleted.
        QCOMPARE(awaitTask(f.start().syncAll()), (SyncReport{.failed = 1}));

        // The server row is never fetched.
        QCOMPARE(f.requestsTo("GET", "/api/sync/boards/b1").size(), 0);
        const BoardPtr after = f.board("b1");
        QVERIFY(after);
        QCOMPARE(after->name, before->name);
        QCOMPARE(after->remoteRole, before->remoteRole);
        QCOMPARE(after->remoteCounterpartUserId, before->remoteCounterpartUserId);
        QCOMPARE(after->accountUserId, before->accountUserId);
        // A deleted entry leaves no tombstone on the board.
        QCOMPARE(after->deletedAt, std::nullopt);
        QCOMPARE(after->updatedAt, before->updatedAt);
        QCOMPARE(after->lastSyncedAt, before->lastSyncedAt);
        const std::vector<TileEntity> tiles = f.tiles("b1");
        QCOMPARE(tiles.size(), size_t(1));
        QCOMPARE(tiles.front().id, QStringLiteral("local-tile"));
        // The skip is the only log line that names b1.
        QCOMPARE(f.syncLines().filter("b1").size(), 1);
        QVERIFY(f.syncLines().contains("[Sync] board b1 is held here as another kind of board; skipped"));
    }

    void looseBoardsJoinTheAccount() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        // A board with no account, which the run claims and then pushes.
        f.putBoard(BoardSyncFixture::makeBoard("loose"));
        // Queued removals of cloud copies go first, before anything is asked of the backend.
        int requestsAtFlush = -1;
        // The hook notes how many requests the server had seen when the queued purges were
        // flushed.
        const FakeHttpServer* server = &f.server;
        f.hooks.flushPendingPurges = [server, &requestsAtFlush]() -> QCoro::Task<> {
            requestsAtFlush = server->requestCount();
            return nothingLeft();
        };

        const SyncReport report = awaitTask(f.start().syncAll());

        // Zero shows that the flush ran before the run's first request.
        QCOMPARE(requestsAtFlush, 0);
        // The claimed board is pushed in the same run.
        QCOMPARE(report.pushed, 1);
        QCOMPARE(f.board("loose")->accountUserId, std::optional<QString>(kUser));
        QVERIFY(f.syncLines().contains("[Sync] claimed 1 loose board(s) for this account"));
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestBoardSyncFull)
#include "test_board_sync_full.moc"
