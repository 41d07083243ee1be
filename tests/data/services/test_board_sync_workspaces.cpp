/*
 * Tests of the board sync service's three flows against a fake backend supplied by
 * BoardSyncFixture: pulling built-in boards, syncing a patient workspace, and propagating boards
 * to patients. Every slot builds its own fixture, signs in, routes canned HTTP replies, starts the
 * service and awaits the returned coroutine task. It then checks the SyncReport or outcome, the
 * recorded requests, the local store, the status sequence and the "[Sync]" log lines. Data-driven
 * slots pair a `_data` function that declares columns and rows with a test body that reads them
 * through QFETCH. The helpers in the anonymous namespace build the boards and tiles the scenarios
 * share.
 */
#include <QtTest>

#include "domain/data/hebrew_keyboard_layout.h"
#include "support/await_task.h"
#include "support/board_sync_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardSyncFixture;
using Json = nlohmann::ordered_json;

namespace {

// All timestamps are offsets from the fixture's fixed clock, passed through at(). For example,
// at(T - 10) is ten units before "now" and at(T + 100) is after it.
constexpr qint64 T = BoardSyncFixture::kNow;
const QString kUser = QStringLiteral("user-a");
const QString kOther = QStringLiteral("user-b");
// Navigation target that stands for the keyboard board in backend data. The tests expect it to be
// rewritten to the local keyboard board's id on pull, and back to this value on push to the
// built-in workspace.
const QString kSentinel = QStringLiteral("builtin:keyboard");

Timestamp at(qint64 seconds) { return BoardSyncFixture::at(seconds); }

// Stores a locked board named after HebrewKeyboardLayout::boardName(). Its id "kbd" is the value
// sentinel links are expected to resolve to when this board exists.
void putKeyboard(BoardSyncFixture& f) {
    BoardEntity keyboard = BoardSyncFixture::makeBoard("kbd");
    keyboard.name = HebrewKeyboardLayout::boardName();
    keyboard.isLocked = true;
    f.putBoard(keyboard);
}

// A tile whose action is navigate and whose target is the given board id, or the sentinel.
TileEntity linkTile(const QString& id, const QString& boardId, const QString& target) {
    TileEntity tile = BoardSyncFixture::makeTile(id, boardId);
    tile.tileAction = TileAction::navigate;
    tile.navigationBoardId = target;
    return tile;
}

// Builds a board in the "managed" role, tied to a recipient and to the local account that owns the
// copy. It is created at T - 100. Passing syncedAt sets lastSyncedAt, so the board looks as if it
// was pulled earlier.
BoardEntity managedBoard(const QString& id, const QString& recipient, const QString& account,
                         std::optional<qint64> syncedAt = std::nullopt) {
    BoardEntity board = BoardSyncFixture::makeBoard(id, T - 100);
    board.remoteRole = QStringLiteral("managed");
    board.remoteCounterpartUserId = recipient;
    board.accountUserId = account;
    if (syncedAt) board.lastSyncedAt = at(*syncedAt);
    return board;
}

// Linear search over the stored tiles of one board. Returns nullopt when no tile has that id.
std::optional<TileEntity> tileById(BoardSyncFixture& f, const QString& boardId, const QString& tileId) {
    for (const TileEntity& tile : f.tiles(boardId)) {
        if (tile.id == tileId) return tile;
    }
    return std::nullopt;
}

// The pushed body is a JSON array. This reads the tiles of the first item's payload, which the
// tests take to be the single board sent.
Json sentTiles(const FakeHttpRequest& push) { return BoardSyncFixture::bodyOf(push)[0]["payload"]["tiles"]; }

}  // namespace

// Lets SyncStatus be a QTest data column, as used by addColumn<SyncStatus> in the workspace
// failure rows.
Q_DECLARE_METATYPE(tovaka::SyncStatus)

class TestBoardSyncWorkspaces : public QObject {
    Q_OBJECT

private slots:
    // A workspace sync that resumes after its service has gone (the program closing while the local store answers)
    // sends nothing more to the backend: the backend client may be gone too.
    void aWorkspaceRunThatOutlivesItsServiceSendsNothing() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        auto run = f.start().syncWorkspace(QStringLiteral("p1"));
        // Stopping after the task has started but before it is awaited makes the task resume with
        // no service behind it. The checks then confirm that neither the patient list nor the
        // manifest was requested.
        f.stop();
        awaitTask(std::move(run));
        QVERIFY(f.requestsTo("GET", "/api/remote-control/patients").isEmpty());
        QVERIFY(f.requestsTo("GET", "/api/remote-control/patients/p1/boards").isEmpty());
    }

    // --- Built-in boards ---

    void builtinBoardsOpenThisDevicesKeyboard_data() {
        // Each row decides whether a board named like the keyboard layout is in the store before
        // the pull.
        QTest::addColumn<bool>("keyboardHere");
        QTest::newRow("keyboard board on the device") << true;
        QTest::newRow("no keyboard board") << false;
    }

    void builtinBoardsOpenThisDevicesKeyboard() {
        QFETCH(bool, keyboardHere);
        BoardSyncFixture f;
        f.signIn(kUser);
        if (keyboardHere) putKeyboard(f);
        // The manifest owner becomes the pulled board's remoteCounterpartUserId. accountUserId is
        // expected to stay empty for built-in boards.
        Json entry = BoardSyncFixture::manifestEntry("core", at(T - 10));
        entry["owner_user_id"] = "staff-1";
        f.replyJson("GET", "/api/sync/builtin-boards", Json::array({entry}));
        f.replyJson(
            "GET", "/api/sync/builtin-boards/core",
            BoardSyncFixture::boardRow(
                BoardSyncFixture::makeBoard("core"),
                {linkTile("to-keyboard", "core", kSentinel), linkTile("to-other", "core", "other")}, at(T - 10)));

        const SyncReport report = awaitTask(f.start().syncBuiltinBoards());

        QCOMPARE(report, (SyncReport{.pulled = 1}));
        // The manifest request carries the fixture's built-in language as a query parameter, "he"
        // unless a test changes builtinLanguage.
        QCOMPARE(f.requestsTo("GET", "/api/sync/builtin-boards").first().target,
                 QStringLiteral("/api/sync/builtin-boards?language=he"));
        const BoardPtr core = f.board("core");
        QCOMPARE(core->remoteRole, std::optional<QString>("builtin"));
        QCOMPARE(core->remoteCounterpartUserId, std::optional<QString>("staff-1"));
        QCOMPARE(core->accountUserId, std::nullopt);
        const TileEntity toKeyboard = *tileById(f, "core", "to-keyboard");
        // With the keyboard present, the sentinel link resolves to "kbd" and keeps its navigate
        // action. Without it, the tile loses its target and falls back to addWord. The link to
        // "other" is left as it was in both rows.
        if (keyboardHere) {
            QCOMPARE(toKeyboard.navigationBoardId, std::optional<QString>("kbd"));
            QCOMPARE(toKeyboard.tileAction, TileAction::navigate);
        } else {
            QCOMPARE(toKeyboard.navigationBoardId, std::nullopt);
            QCOMPARE(toKeyboard.tileAction, TileAction::addWord);
        }
        QCOMPARE(tileById(f, "core", "to-other")->navigationBoardId, std::optional<QString>("other"));
        // Each run logs its report in this exact format, so the string comparison also pins the
        // field order.
        QVERIFY(
            f.syncLines().contains("[Sync] syncBuiltinBoards -> SyncReport(pulled: 1, pushed: 0, tombstoned: 0, "
                                   "failed: 0)"));
    }

    void languageChangeWaitsForTheRunningSync() {
        BoardSyncFixture f;
        f.signIn(kUser);
        // The manifest reply names its only board after the requested language ("he-core" or
        // "ar-core"), so the recorded targets show which language each run asked for.
        f.server.route("GET", "/api/sync/builtin-boards", [](const FakeHttpRequest& request) {
            const QString language = request.query().queryItemValue("language");
            const Json entry = BoardSyncFixture::manifestEntry(language + "-core", at(T - 10));
            return FakeHttpResponse::json(200, QByteArray::fromStdString(Json::array({entry}).dump()));
        });
        for (const char* id : {"he-core", "ar-core"}) {
            f.replyJson("GET", QStringLiteral("/api/sync/builtin-boards/") + id,
                        BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard(id), {}, at(T - 10)));
        }
        BoardSyncService& sync = f.start();

        // Order matters here. A run starts under "he", the language is switched, the change is
        // signalled, and a third sync is requested before any task is awaited.
        auto running = sync.syncBuiltinBoards();
        f.builtinLanguage = QStringLiteral("ar");
        auto changed = sync.onBuiltinLanguageChanged();
        auto joined = sync.syncBuiltinBoards();
        const SyncReport first = awaitTask(std::move(running));
        const SyncReport second = awaitTask(std::move(changed));
        awaitTask(std::move(joined));

        QStringList targets;
        for (const FakeHttpRequest& request : f.requestsUnder("GET", "/api/sync/builtin-boards"))
            targets << request.target;
        // The "he" manifest and board finish before the "ar" ones start, and only two manifests
        // are fetched. So the language change waits for the running sync, and the third call joins
        // a run instead of starting another.
        QCOMPARE(targets, QStringList({"/api/sync/builtin-boards?language=he", "/api/sync/builtin-boards/he-core",
                                       "/api/sync/builtin-boards?language=ar", "/api/sync/builtin-boards/ar-core"}));
        QCOMPARE(first.pulled, 1);
        QCOMPARE(second.pulled, 1);
        // The new language's boards replace the old ones.
        QVERIFY(!f.board("he-core"));
        QVERIFY(f.board("ar-core"));
    }

    // A legacy board is expected to be purged only when the manifest has at least one live entry
    // and no entry failed. An empty list, tombstones only, or a mix that includes a failing entry
    // all leave it in place.
    void legacyPackBoardsGoOnlyAfterAHealthyAnswer_data() {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<bool>("purged");
        QTest::newRow("a live entry") << QByteArray(R"([{"id":"core","client_updated_at":null}])") << true;
        QTest::newRow("empty manifest") << QByteArray("[]") << false;
        QTest::newRow("deleted entries only")
            << QByteArray(R"([{"id":"core","deleted_at":"2024-01-01T00:00:00Z"}])") << false;
        QTest::newRow("a live entry and a failed one") << QByteArray(R"([{"id":"core"},{"id":"bad id"}])") << false;
    }

    void legacyPackBoardsGoOnlyAfterAHealthyAnswer() {
        QFETCH(QByteArray, manifest);
        QFETCH(bool, purged);
        BoardSyncFixture f;
        f.signIn(kUser);
        BoardEntity legacy = BoardSyncFixture::makeBoard("legacy");
        // This description value marks the board as the kind of legacy pack board the purge
        // targets.
        legacy.description = QStringLiteral("tovaka_pack");
        f.putBoard(legacy);
        f.server.route("GET", "/api/sync/builtin-boards",
                       [manifest](const FakeHttpRequest&) { return FakeHttpResponse::json(200, manifest); });
        f.replyJson("GET", "/api/sync/builtin-boards/core",
                    BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard("core"), {}, at(T)));

        awaitTask(f.start().syncBuiltinBoards());

        // An absent board means it was purged. The row's expectation is compared with that.
        QCOMPARE(!f.board("legacy"), purged);
    }

    void builtinManifestAgainstLocalBoards() {
        BoardSyncFixture f;
        f.signIn(kUser);
        // Set-up: "mine" is managed by this account and "theirs" by another. "stale" is a built-in
        // mirror synced after T and missing from the manifest. "builtin-gone" is a built-in mirror
        // whose manifest entry is a tombstone. "own-gone" is an ordinary board whose entry is also
        // a tombstone.
        f.putBoard(managedBoard("mine", "builtin-he", kUser));
        f.putBoard(managedBoard("theirs", "builtin-he", kOther));
        BoardEntity stale = BoardSyncFixture::makeBoard("stale");
        stale.remoteRole = QStringLiteral("builtin");
        stale.lastSyncedAt = at(T + 100);
        f.putBoard(stale);
        BoardEntity builtinGone = stale;
        builtinGone.id = QStringLiteral("builtin-gone");
        f.putBoard(builtinGone);
        f.putBoard(BoardSyncFixture::makeBoard("own-gone"));
        Json theirs = BoardSyncFixture::manifestEntry("theirs", at(T - 10));
        theirs["owner_user_id"] = "staff-1";
        f.replyJson("GET", "/api/sync/builtin-boards",
                    Json::array({BoardSyncFixture::manifestEntry("mine", at(T - 10)), theirs,
                                 BoardSyncFixture::manifestEntry("builtin-gone", at(T), true),
                                 BoardSyncFixture::manifestEntry("own-gone", at(T), true)}));
        for (const char* id : {"mine", "theirs"}) {
            f.replyJson("GET", QStringLiteral("/api/sync/builtin-boards/") + id,
                        BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard(id), {}, at(T - 10)));
        }

        const SyncReport report = awaitTask(f.start().syncBuiltinBoards());

        // Another account's copy is that account's board: it is neither taken over nor pulled, and the entry
        // counts as failed.
        QCOMPARE(report, (SyncReport{.tombstoned = 1, .failed = 1}));
        // Board replies are routed for "mine" and "theirs", yet neither is fetched. A locally
        // managed copy is not turned into a built-in mirror.
        QCOMPARE(f.requestsUnder("GET", "/api/sync/builtin-boards/").size(), 0);
        QCOMPARE(f.board("mine")->remoteRole, std::optional<QString>("managed"));
        QCOMPARE(f.board("mine")->accountUserId, std::optional<QString>(kUser));
        const BoardPtr kept = f.board("theirs");
        QCOMPARE(kept->remoteRole, std::optional<QString>("managed"));
        QCOMPARE(kept->accountUserId, std::optional<QString>(kOther));
        QCOMPARE(kept->remoteCounterpartUserId, std::optional<QString>("builtin-he"));
        QVERIFY(f.syncLines().contains("[Sync] board theirs belongs to another account; skipped"));
        QVERIFY(!f.board("stale"));
        QVERIFY(!f.board("builtin-gone"));
        // Tombstones only remove built-in mirrors. The ordinary board with the same kind of entry
        // stays and is not even marked deleted.
        QVERIFY(f.board("own-gone") && !f.board("own-gone")->deletedAt);
        QVERIFY(f.syncLines().contains("[Sync] purging built-in mirror stale (absent from manifest)"));
    }

    // --- Patient workspaces ---

    void workspaceSyncIsSingleFlightPerRecipient() {
        BoardSyncFixture f;
        f.signIn(kUser);
        // An empty patient list, so each recipient is treated as an ordinary patient.
        f.replyJson("GET", "/api/remote-control/patients", Json::array());
        for (const char* recipient : {"p1", "p2"}) {
            const QString path = QStringLiteral("/api/remote-control/patients/%1/boards").arg(recipient);
            f.replyJson("GET", path,
                        Json::array({BoardSyncFixture::manifestEntry(QStringLiteral("%1-b").arg(recipient), at(T))}));
            f.replyJson("GET", path + QStringLiteral("/%1-b").arg(recipient),
                        BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard(QStringLiteral("%1-b").arg(recipient)),
                                                   {}, at(T)));
        }
        BoardSyncService& sync = f.start();

        // Two calls for "p1" and one for "p2" are started before any is awaited.
        auto first = sync.syncWorkspace("p1");
        auto second = sync.syncWorkspace("p1");
        auto other = sync.syncWorkspace("p2");
        const SyncReport a = awaitTask(std::move(first));
        // The second "p1" call returns the first run's report, and only one "p1" manifest request
        // is made, so it joined that run. "p2" ran on its own and happens to produce an equal
        // report.
        QCOMPARE(awaitTask(std::move(second)), a);
        QCOMPARE(awaitTask(std::move(other)), a);

        QCOMPARE(a, (SyncReport{.pulled = 1}));
        QCOMPARE(f.requestsTo("GET", "/api/remote-control/patients/p1/boards").size(), 1);
        QCOMPARE(f.requestsTo("GET", "/api/remote-control/patients/p2/boards").size(), 1);
        const BoardPtr mirror = f.board("p1-b");
        // A board pulled from a workspace becomes a managed mirror that records the recipient as
        // counterpart and the signed-in user as its account.
        QCOMPARE(mirror->remoteRole, std::optional<QString>("managed"));
        QCOMPARE(mirror->remoteCounterpartUserId, std::optional<QString>("p1"));
        QCOMPARE(mirror->accountUserId, std::optional<QString>(kUser));
        QVERIFY(
            f.syncLines().contains("[Sync] syncWorkspace(p1) -> SyncReport(pulled: 1, pushed: 0, tombstoned: 0, "
                                   "failed: 0)"));
    }

    void localOnlyDeviceSyncsNoWorkspace() {
        BoardSyncFixture f;
        f.signIn(kUser);
        // When this hook reports a local-only device, the sync returns an empty report without any
        // request and without publishing a status.
        f.hooks.deviceLocalOnly = []() -> QCoro::Task<bool> { co_return true; };

        QCOMPARE(awaitTask(f.start().syncWorkspace("p1")), SyncReport{});

        QCOMPARE(f.server.requestCount(), 0);
        QVERIFY(f.statuses.empty());
    }

    void keyboardLinksOfTheBuiltinWorkspace_data() {
        QTest::addColumn<int>("patientsStatus");
        QTest::addColumn<bool>("listedBuiltin");
        QTest::addColumn<QString>("storedRecipient");
        QTest::addColumn<bool>("builtinWorkspace");
        // The last two rows make the patient list fail with 500. The workspace then counts as
        // built-in only if the stored preference already names "p1".
        QTest::newRow("listed as the built-in recipient") << 200 << true << QString() << true;
        QTest::newRow("ordinary patient") << 200 << false << QString() << false;
        QTest::newRow("patient list failed, stored built-in id") << 500 << false << "p1" << true;
        QTest::newRow("patient list failed, nothing stored") << 500 << false << QString() << false;
    }

    void keyboardLinksOfTheBuiltinWorkspace() {
        QFETCH(int, patientsStatus);
        QFETCH(bool, listedBuiltin);
        QFETCH(QString, storedRecipient);
        QFETCH(bool, builtinWorkspace);
        BoardSyncFixture f;
        f.signIn(kUser);
        putKeyboard(f);
        if (!storedRecipient.isEmpty())
            f.preferences.setString(BoardSyncService::kBuiltinRecipientKey, storedRecipient);
        f.replyJson("GET", "/api/remote-control/patients",
                    Json::array({Json{
                        {"recipient_id", "p1"}, {"recipient_email", "p1@example.org"}, {"is_builtin", listedBuiltin}}}),
                    patientsStatus);
        f.replyJson("GET", "/api/remote-control/patients/p1/boards",
                    Json::array({BoardSyncFixture::manifestEntry("pulled", at(T))}));
        f.replyJson("GET", "/api/remote-control/patients/p1/boards/pulled",
                    BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard("pulled"),
                                               {linkTile("in", "pulled", kSentinel)}, at(T)));
        // Set-up for both directions: a pulled board whose tile links to the sentinel, and a local
        // managed board for "p1" whose tile links to "kbd" and whose photo tile has a custom image
        // that must be uploaded.
        f.acceptPushes("/api/remote-control/patients/p1/boards");
        f.replyJson("POST", "/api/sync/media", Json{{"id", "stored-1"}});
        f.writeMedia("media/images/photo.jpg", "jpeg");
        f.putBoard(managedBoard("edited", "p1", kUser));
        f.putTile(linkTile("out", "edited", "kbd"));
        TileEntity photo = BoardSyncFixture::makeTile("photo", "edited");
        photo.imageSource = ImageSource::custom;
        photo.imagePath = QStringLiteral("media/images/photo.jpg");
        // Places the photo after the link tile. The checks read index 0 of the pushed tiles as the
        // link tile.
        photo.sortOrder = 1;
        f.putTile(photo);

        const SyncReport report = awaitTask(f.start().syncWorkspace("p1"));

        QCOMPARE(report, (SyncReport{.pulled = 1, .pushed = 1}));
        const QList<FakeHttpRequest> pushes = f.requestsTo("POST", "/api/remote-control/patients/p1/boards");
        QCOMPARE(pushes.size(), 1);
        // In the built-in workspace, the push rewrites the keyboard link to the sentinel. For an
        // ordinary patient it sends "kbd" unchanged.
        QCOMPARE(sentTiles(pushes.first())[0]["navigationBoardId"],
                 Json(builtinWorkspace ? "builtin:keyboard" : "kbd"));
        QCOMPARE(tileById(f, "edited", "out")->navigationBoardId, std::optional<QString>("kbd"));  // only the sent copy
        // The reverse rewrite on pull happens only in the built-in workspace. Otherwise the pulled
        // link keeps the sentinel.
        QCOMPARE(tileById(f, "pulled", "in")->navigationBoardId,
                 std::optional<QString>(builtinWorkspace ? QStringLiteral("kbd") : kSentinel));
        const QByteArray upload = f.requestsTo("POST", "/api/sync/media").first().body;
        // The media upload is a multipart form carrying an owner_user_id field, and the body
        // includes the recipient id.
        QVERIFY(upload.contains("name=\"owner_user_id\""));
        QVERIFY(upload.contains("p1"));
        const BoardPtr pulled = f.board("pulled");
        // The counterpart email comes from the patient list, so it is only set when that request
        // succeeded.
        QCOMPARE(pulled->remoteCounterpartEmail,
                 patientsStatus == 200 ? std::optional<QString>("p1@example.org") : std::nullopt);
        // A recipient listed as built-in is remembered under kBuiltinRecipientKey for later runs.
        if (listedBuiltin)
            QCOMPARE(f.preferences.getString(BoardSyncService::kBuiltinRecipientKey), std::optional<QString>("p1"));
        QCOMPARE(f.statuses.back(), SyncStatus::idle);
    }

    void workspaceFailureDoesNotReadAsSuccess_data() {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<int>("pushStatus");     // of the push request; 0: offline
        QTest::addColumn<QString>("pushReply");  // status of the pushed board
        QTest::addColumn<int>("boardStatus");    // of the board fetch
        QTest::addColumn<SyncStatus>("finalStatus");
        QTest::addColumn<int>("failed");
        // Rows separate two signals. failed counts boards the backend refused or entries that
        // failed. finalStatus turns to error for request failures too, while an offline push still
        // ends idle with nothing counted.
        const QByteArray one(R"([{"id":"w1","client_updated_at":"2024-01-15T10:00:00Z"}])");
        QTest::newRow("all well") << one << 200 << "updated" << 200 << SyncStatus::idle << 0;
        QTest::newRow("an entry failed") << QByteArray(R"([{"id":"w1"},{"id":"bad/id"}])") << 200 << "updated" << 200
                                         << SyncStatus::error << 1;
        QTest::newRow("the backend refused the board") << one << 200 << "conflict" << 200 << SyncStatus::error << 1;
        QTest::newRow("the push request failed") << one << 500 << "updated" << 200 << SyncStatus::error << 0;
        QTest::newRow("the newer copy could not be fetched")
            << one << 200 << "server_newer" << 500 << SyncStatus::error << 0;
        QTest::newRow("offline at the push") << one << 0 << "updated" << 200 << SyncStatus::idle << 0;
    }

    void workspaceFailureDoesNotReadAsSuccess() {
        QFETCH(QByteArray, manifest);
        QFETCH(int, pushStatus);
        QFETCH(QString, pushReply);
        QFETCH(int, boardStatus);
        QFETCH(SyncStatus, finalStatus);
        QFETCH(int, failed);
        BoardSyncFixture f;
        f.signIn(kUser);
        f.replyJson("GET", "/api/remote-control/patients", Json::array());
        f.server.route("GET", "/api/remote-control/patients/p1/boards",
                       [manifest](const FakeHttpRequest&) { return FakeHttpResponse::json(200, manifest); });
        // The board fetch status comes from the row. It matters only in the "server_newer" row,
        // where the service is expected to fetch the newer copy.
        f.server.route("GET", "/api/remote-control/patients/p1/boards/w1", [boardStatus](const FakeHttpRequest&) {
            const Json row = BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard("w1"), {}, at(T));
            return FakeHttpResponse::json(boardStatus, QByteArray::fromStdString(row.dump()));
        });
        // The accepted push reports this status for board "w1".
        f.pushStatuses.insert("w1", pushReply);
        if (pushStatus == 0)
            f.replyOffline("POST", "/api/remote-control/patients/p1/boards");
        else if (pushStatus == 200)
            f.acceptPushes("/api/remote-control/patients/p1/boards");
        else
            f.replyJson("POST", "/api/remote-control/patients/p1/boards", Json{{"detail", "down"}}, pushStatus);
        // Edited here after the server's copy, so it is pushed.
        BoardEntity edited = managedBoard("w1", "p1", kUser, T - 3000);
        // Updated at T - 5, well after its last sync at T - 3000, so the local copy is newer than
        // the synced one.
        edited.updatedAt = at(T - 5);
        f.putBoard(edited);

        const SyncReport report = awaitTask(f.start().syncWorkspace("p1"));

        QCOMPARE(report.failed, failed);
        // Exactly two status changes: syncing at the start and the row's final status.
        QCOMPARE(f.statuses, (std::vector<SyncStatus>{SyncStatus::syncing, finalStatus}));
        if (pushStatus == 500) {
            // A failed push request is logged once with the API error's status code.
            QCOMPARE(f.syncLines().filter("[Sync] workspace push failed: ApiException(500)").size(), 1);
        }
    }

    // --- Propagation ---

    void propagationReportsEachPatient() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.acceptPushes();
        // "b1" has never been synced and "b2" has. Only "b1" is expected in the initial upload to
        // /api/sync/boards.
        BoardEntity unsynced = BoardSyncFixture::makeBoard("b1", T - 100);
        unsynced.accountUserId = kUser;
        f.putBoard(unsynced);
        BoardEntity synced = unsynced;
        synced.id = QStringLiteral("b2");
        synced.lastSyncedAt = at(T - 50);
        f.putBoard(synced);
        // The p1 copy reports dangling navigation tiles for "b1". The p2 copy fails with 500, and
        // the p3 copy reports one more dangling tile for "b1".
        f.replyJson(
            "POST", "/api/remote-control/patients/p1/boards/copy",
            Json::array({Json{{"status", "copied"}, {"source_id", "b1"}, {"dangling_nav_tiles", {"t1", "t2"}}},
                         Json{{"status", "copied"}, {"source_id", "b2"}, {"dangling_nav_tiles", Json::array()}}}));
        f.replyJson("POST", "/api/remote-control/patients/p2/boards/copy", Json{{"detail", "no"}}, 500);
        f.replyJson("POST", "/api/remote-control/patients/p3/boards/copy",
                    Json::array({Json{{"status", "copied"}, {"source_id", "b1"}, {"dangling_nav_tiles", {"t3"}}}}));
        std::vector<std::pair<int, int>> progress;

        // The progress callback is called once per patient with (done, total), and failed patients
        // are included in the count.
        const PropagationOutcome outcome = awaitTask(f.start().propagateBoards(
            {"b1", "b2"}, [&progress](int done, int total) { progress.emplace_back(done, total); },
            {{"p1@example.org", "p1"}, {"p2@example.org", "p2"}, {"p3@example.org", "p3"}}));

        QCOMPARE(outcome.patients, 3);
        QCOMPARE(outcome.failed, 1);
        QCOMPARE(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
        // Dangling tiles are merged per source board across patients. "b2" has none, so it has no
        // entry.
        QCOMPARE(outcome.danglingNavTiles, (DanglingNavTiles{{"b1", {"t1", "t2", "t3"}}}));
        // Only the board the backend did not have yet went up first, before any copy.
        const QList<FakeHttpRequest> requests = f.server.requests();
        QCOMPARE(requests.first().path(), QStringLiteral("/api/sync/boards"));
        QCOMPARE(BoardSyncFixture::bodyOf(requests.first()).size(), size_t(1));
        QCOMPARE(BoardSyncFixture::bodyOf(requests.first())[0]["id"], Json("b1"));
        const FakeHttpRequest copy = f.requestsTo("POST", "/api/remote-control/patients/p1/boards/copy").first();
        // Each copy request names every board to propagate, whether or not it was uploaded first.
        QCOMPARE(BoardSyncFixture::bodyOf(copy), (Json{{"source_board_ids", {"b1", "b2"}}}));
        QVERIFY(f.syncLines().filter("[Sync] copyBoardsToPatient -> p2 failed: ").size() == 1);
    }

    void refusedCloudUseSendsNothing() {
        BoardSyncFixture f;
        f.signIn(kUser);
        // The hook refuses cloud use by throwing. The test expects the exception to reach the
        // caller of propagateBoards before any request.
        f.hooks.ensureCloudAllowed = [](QStringList) -> QCoro::Task<> {
            throw std::runtime_error("kept on this device");
            // Makes the lambda a coroutine, so the throw happens when the returned task runs
            // rather than when the lambda is called.
            co_return;
        };
        f.putBoard(BoardSyncFixture::makeBoard("b1"));

        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(f.start().propagateBoards({"b1"}, nullptr, {{"p1@example.org", "p1"}})));
        QCOMPARE(f.server.requestCount(), 0);
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestBoardSyncWorkspaces)
#include "test_board_sync_workspaces.moc"
