/*
 * Qt Test cases for BoardSyncService's push and pull, driven through BoardSyncFixture. The fixture
 * supplies a fake HTTP backend, a clock, preferences, repositories, a media store, a picture
 * catalog and hooks. Each test first sets up the fixture: sign-in, backend routes, boards, tiles
 * and files. It then calls start() to get the service and blocks on its tasks with awaitTask.
 * Finally it checks the recorded requests, the stored boards and tiles, the preferences and the
 * "[Sync]" log lines. The helpers in the anonymous namespace build boards owned by the signed-in
 * user and read back what was posted.
 */
#include <QtTest>

#include "support/await_task.h"
#include "support/board_sync_fixture.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardSyncFixture;
using Json = nlohmann::ordered_json;

namespace {

// The fixture's fixed current time. Boards and replies are stamped relative to it, and the clock
// is not advanced by these tests.
constexpr qint64 T = BoardSyncFixture::kNow;
const QString kUser = QStringLiteral("user-a");
const QString kEmail = QStringLiteral("ann@example.org");

// Shorthand so timestamps can be written as at(T - 50) and so on.
Timestamp at(qint64 seconds) { return BoardSyncFixture::at(seconds); }

// Builds a board owned by kUser, so the signed-in user may push it, with its update time at T -
// 100. The pushed client_updated_at is checked against that same value in
// manyBoardsGoInBatchesOfTen.
BoardEntity ownBoard(const QString& id, int sortOrder = 0) {
    BoardEntity board = BoardSyncFixture::makeBoard(id, T - 100);
    board.accountUserId = kUser;
    board.sortOrder = sortOrder;
    return board;
}

// Waits for the push and notes how many requests the backend had seen when the wait ended.
QCoro::Task<> noteEnd(QCoro::Task<> push, const FakeHttpServer* server, int* requestsAtEnd) {
    co_await push;
    *requestsAtEnd = server->requestCount();
}

// Flattens the ids of every item in every POST to path, in the order sent. A board pushed twice
// therefore appears twice, which the tests use to count pushes.
QStringList pushedIds(const BoardSyncFixture& f, const QString& path = QStringLiteral("/api/sync/boards")) {
    QStringList ids;
    for (const FakeHttpRequest& request : f.requestsTo("POST", path)) {
        for (const Json& item : BoardSyncFixture::bodyOf(request)) ids << QString::fromStdString(item["id"]);
    }
    return ids;
}

// Reads one tile from the payload of the first board item in the most recent board push.
Json sentTile(const BoardSyncFixture& f, int index = 0) {
    const QList<FakeHttpRequest> pushes = f.requestsTo("POST", "/api/sync/boards");
    return BoardSyncFixture::bodyOf(pushes.last())[0]["payload"]["tiles"][index];
}

// Always answers 200 with the given bytes. The Content-Type header is added only for a non-empty
// type, so an empty type simulates a reply that carries no type at all.
FakeHttpResponse mediaReply(const QByteArray& contentType, const QByteArray& bytes) {
    FakeHttpResponse response{.status = 200, .headers = {}, .body = bytes};
    if (!contentType.isEmpty()) response.headers.append({"Content-Type", contentType});
    return response;
}

}  // namespace

class TestBoardSyncPush : public QObject {
    Q_OBJECT

private slots:
    // Three pushes of the same board are asked for before any is awaited. The first two end with
    // no request seen, and the third ends after exactly one. So the earlier calls give way to the
    // last, and the board goes out in a single POST.
    void burstOfChangesBecomesOnePush() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.acceptPushes();
        f.putBoard(ownBoard("b1"));
        BoardSyncService& sync = f.start();

        int firstEnded = -1;
        int secondEnded = -1;
        int thirdEnded = -1;
        auto first = noteEnd(sync.pushBoard("b1"), &f.server, &firstEnded);
        auto second = noteEnd(sync.pushBoard("b1"), &f.server, &secondEnded);
        auto third = noteEnd(sync.pushBoard("b1"), &f.server, &thirdEnded);
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QCOMPARE(firstEnded, 0);
        QCOMPARE(secondEnded, 0);
        awaitTask(std::move(third));

        QCOMPARE(thirdEnded, 1);
        QCOMPARE(pushedIds(f), QStringList{"b1"});
        // The board's last sync time is the clock's now, because the clock stands still during the
        // push.
        QVERIFY(f.board("b1")->lastSyncedAt->isAtSameMomentAs(f.clock.now()));
    }

    // Times are whole seconds. A change made in the second the push's answer stamped the board is still a change:
    // the board stays to be sent, whichever way it was changed.
    void aChangeInTheSecondOfTheAnswerIsSentNext_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("a tile") << "tile";
        QTest::newRow("the name") << "name";
        QTest::newRow("the order") << "order";
        QTest::newRow("deleted") << "delete";
    }
    // After one push the board is clean, yet its sync stamp and any new change share the same
    // whole second. Each kind of change must still mark it dirty so that the next push sends it
    // again.
    void aChangeInTheSecondOfTheAnswerIsSentNext() {
        QFETCH(QString, change);
        BoardSyncFixture f;
        f.signIn(kUser);
        f.acceptPushes();
        f.putBoard(ownBoard("b1"));
        f.putTile(BoardSyncFixture::makeTile("t1", "b1"));
        BoardSyncService& sync = f.start();
        awaitTask(sync.pushBoard("b1"));
        QVERIFY(f.board("b1")->lastSyncedAt->isAtSameMomentAs(f.clock.now()));
        // Lists the boards the repository would hand to a push for kUser.
        auto dirty = [&f] {
            QStringList ids;
            for (const BoardPtr& b : awaitTask(f.boards().getDirtySyncableBoards(kUser))) ids << b->id;
            return ids;
        };
        QCOMPARE(dirty(), QStringList{});

        // The clock stands still: the change comes in the second of the answer.
        if (change == "tile") {
            TileEntity tile = BoardSyncFixture::makeTile("t1", "b1", QStringLiteral("changed"));
            awaitTask(f.tileRepository().updateTile(tile));
        } else if (change == "name") {
            awaitTask(f.boards().updateBoard(f.board("b1")->copyWith({.name = QStringLiteral("Renamed")})));
        } else if (change == "order") {
            awaitTask(f.boards().updateBoardOrders({QStringLiteral("b1")}, {7}));
        } else {
            // A deleted board still shows up as dirty, so the deletion itself is what gets sent
            // next.
            awaitTask(f.boards().deleteBoard(QStringLiteral("b1")));
        }
        QCOMPARE(dirty(), QStringList{"b1"});
        awaitTask(sync.pushBoard("b1"));
        // Both pushes are counted, because pushedIds reads every POST made so far.
        QCOMPARE(pushedIds(f), (QStringList{"b1", "b1"}));
        QCOMPARE(dirty(), QStringList{});
    }

    void cancelledPushIsNotMade_data() {
        QTest::addColumn<bool>("disposed");
        QTest::newRow("push cancelled") << false;
        QTest::newRow("service disposed") << true;
    }

    // The first push is dropped before it runs, either alone or by disposing the whole service. A
    // push asked for afterwards is still made in both rows, so only b2 reaches the backend.
    void cancelledPushIsNotMade() {
        QFETCH(bool, disposed);
        BoardSyncFixture f;
        f.signIn(kUser);
        f.acceptPushes();
        f.putBoard(ownBoard("b1"));
        f.putBoard(ownBoard("b2"));
        BoardSyncService& sync = f.start();

        auto cancelled = sync.pushBoard("b1");
        if (disposed)
            sync.dispose();
        else
            sync.cancelPendingPush("b1");
        auto later = sync.pushBoard("b2");
        awaitTask(std::move(cancelled));
        awaitTask(std::move(later));

        QCOMPARE(pushedIds(f), QStringList{"b2"});
    }

    void accountChangeDropsPendingPushes_data() {
        QTest::addColumn<QString>("nextUser");  // "" signs out
        QTest::addColumn<QString>("nextEmail");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("sign-out") << QString() << QString() << false;
        QTest::newRow("another account") << "user-b"
                                         << "bob@example.org" << false;
        QTest::newRow("same account again") << kUser << kEmail << true;
    }

    // A push is pending when the account changes. For a sign-out or a different account it is
    // dropped: nothing is sent, one account change is reported and the stored media ids are
    // removed. Signing in again as the same user is not a change, so the push goes through and the
    // ids stay.
    void accountChangeDropsPendingPushes() {
        QFETCH(QString, nextUser);
        QFETCH(QString, nextEmail);
        QFETCH(bool, pushed);
        BoardSyncFixture f;
        f.signIn(kUser, kEmail);
        f.acceptPushes();
        f.putBoard(ownBoard("b1"));
        BoardEntity theirs = ownBoard("b2");
        // b2 belongs to whoever is signed in afterwards, so its push is allowed under the new
        // account. On sign-out it keeps kUser but is never pushed.
        theirs.accountUserId = nextUser.isEmpty() ? kUser : nextUser;
        f.putBoard(theirs);
        // Seeds the media id map so the test can see whether the account change clears it.
        f.preferences.setString(BoardSyncService::kMediaIdsKey, R"({"media/images/a.jpg":"m1"})");
        BoardSyncService& sync = f.start();

        int pendingEnded = -1;
        auto pending = noteEnd(sync.pushBoard("b1"), &f.server, &pendingEnded);
        if (nextUser.isEmpty())
            f.signOut();
        else
            f.signIn(nextUser, nextEmail);
        // Awaiting b2 first lets time pass beyond the point where b1 would have been sent. A
        // dropped b1 then cannot slip in late.
        if (!nextUser.isEmpty()) awaitTask(sync.pushBoard("b2"));  // a push made after b1's would-be time
        awaitTask(std::move(pending));

        QCOMPARE(pushedIds(f).contains("b1"), pushed);
        QCOMPARE(f.accountChanges, pushed ? 0 : 1);
        QCOMPARE(f.preferences.contains(BoardSyncService::kMediaIdsKey), pushed);
        // A dropped push ends before any request was made.
        if (!pushed) QCOMPARE(pendingEnded, 0);
    }

    // The program builds the service before it restores its session: that is its start, not a change of account.
    void theSessionRestoredAtStartKeepsTheMediaIds_data() {
        QTest::addColumn<bool>("storedSession");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a stored session") << true << true;
        QTest::newRow("no stored session") << false << false;
    }

    // The service is started before any session exists. Restoring a stored session must keep the
    // media ids, while a bootstrap that finds no session clears them.
    void theSessionRestoredAtStartKeepsTheMediaIds() {
        QFETCH(bool, storedSession);
        QFETCH(bool, kept);
        BoardSyncFixture f;
        f.preferences.setString(BoardSyncService::kMediaIdsKey, R"({"media/images/a.jpg":"m1"})");
        f.start();

        // signIn stands in for restoring a stored session at start.
        if (storedSession)
            f.signIn(kUser, kEmail);
        else
            awaitTask(f.auth().bootstrap());

        QCOMPARE(f.preferences.contains(BoardSyncService::kMediaIdsKey), kept);
        // A later change of account still forgets them.
        f.signIn(QStringLiteral("user-b"), QStringLiteral("bob@example.org"));
        QVERIFY(!f.preferences.contains(BoardSyncService::kMediaIdsKey));
    }

    // There are 22 of the user's own boards, a deleted one and a local-only one. That makes 23
    // boards to push, which go in POSTs of 10, 10 and 3. The local-only board is never sent.
    void manyBoardsGoInBatchesOfTen() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        // Ids are zero-padded to two digits, so i = 5 gives "b05", and the sort order equals i.
        for (int i = 0; i < 22; ++i) f.putBoard(ownBoard(QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0')), i));
        BoardEntity deleted = ownBoard("gone", 99);
        deleted.deletedAt = at(T - 50);
        f.putBoard(deleted);  // a deletion is pushed too
        BoardEntity localOnly = ownBoard("private");
        localOnly.syncMode = BoardSyncMode::localOnly;
        f.putBoard(localOnly);
        // Makes the backend answer "deleted" for this board. The report still counts it as pushed,
        // and its sync stamp is set.
        f.pushStatuses.insert("gone", "deleted");

        const SyncReport report = awaitTask(f.start().syncAll());

        QCOMPARE(report, (SyncReport{.pushed = 23}));
        const QList<FakeHttpRequest> pushes = f.requestsTo("POST", "/api/sync/boards");
        QCOMPARE(pushes.size(), 3);
        QCOMPARE(BoardSyncFixture::bodyOf(pushes[0]).size(), size_t(10));
        QCOMPARE(BoardSyncFixture::bodyOf(pushes[1]).size(), size_t(10));
        QCOMPARE(BoardSyncFixture::bodyOf(pushes[2]).size(), size_t(3));
        QVERIFY(!pushedIds(f).contains("private"));

        Json item;
        for (const FakeHttpRequest& request : pushes) {
            for (const Json& sent : BoardSyncFixture::bodyOf(request)) {
                if (sent["id"] == "gone") item = sent;
            }
        }
        QStringList keys;
        // The JSON type keeps insertion order, so this comparison checks both the set of fields
        // and the order they are sent in.
        for (auto it = item.begin(); it != item.end(); ++it) keys << QString::fromStdString(it.key());
        QCOMPARE(keys, QStringList({"id", "name", "payload", "schema_version", "client_updated_at", "deleted_at",
                                    "sort_order"}));
        QCOMPARE(item["name"], Json("Board gone"));
        // The payload is sent with schema version 4.
        QCOMPARE(item["schema_version"], Json(4));
        QCOMPARE(item["sort_order"], Json(99));
        // client_updated_at is the board's update time from ownBoard, written as an ISO-8601
        // string.
        QCOMPARE(item["client_updated_at"], Json(at(T - 100).toIso8601Std()));
        QCOMPARE(item["deleted_at"], Json("2024-01-15T10:29:10.000Z"));
        QVERIFY(item["payload"]["board"].is_object());
        QVERIFY(item["payload"]["tiles"].is_array());
        QVERIFY(f.board("gone")->lastSyncedAt->isAtSameMomentAs(f.clock.now()));
    }

    void replyStatusDecidesWhatIsSynced_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("pushed");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("pulled");
        QTest::addColumn<QString>("logged");
        QTest::newRow("updated") << "updated" << 1 << 0 << 0 << QString();
        QTest::newRow("too large") << "too_large" << 0 << 1 << 0 << "[Sync] push b1 rejected: too_large";
        QTest::newRow("conflict") << "conflict" << 0 << 1 << 0 << "[Sync] push b1 rejected: conflict";
        QTest::newRow("unknown") << "later" << 0 << 1 << 0 << "[Sync] push b1 unknown status: later";
        QTest::newRow("server has a newer copy") << "server_newer" << 0 << 0 << 1 << QString();
    }

    // The backend's per-board status decides the outcome. "updated" counts as pushed. "too_large"
    // and "conflict" count as failed and are logged as rejected. Any other status counts as failed
    // and is logged as unknown. "server_newer" makes the service fetch the server's copy and store
    // it, which counts as pulled.
    void replyStatusDecidesWhatIsSynced() {
        QFETCH(QString, status);
        QFETCH(int, pushed);
        QFETCH(int, failed);
        QFETCH(int, pulled);
        QFETCH(QString, logged);
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        f.putBoard(ownBoard("b1"));
        f.pushStatuses.insert("b1", status);
        BoardEntity newer = BoardSyncFixture::makeBoard("b1");
        newer.name = QStringLiteral("Newer on the server");
        // This route is only used in the server_newer row, where the fetched board replaces the
        // local name.
        f.replyJson("GET", "/api/sync/boards/b1", BoardSyncFixture::boardRow(newer, {}, at(T - 5)));

        const SyncReport report = awaitTask(f.start().syncAll());

        QCOMPARE(report, (SyncReport{.pulled = pulled, .pushed = pushed, .failed = failed}));
        // The last status reported is error when any board failed, otherwise idle.
        QCOMPARE(f.statuses.back(), failed ? SyncStatus::error : SyncStatus::idle);
        const BoardPtr board = f.board("b1");
        // The sync stamp is set only when the board was pushed or pulled, and never after a
        // rejection.
        QCOMPARE(board->lastSyncedAt.has_value(), pushed + pulled > 0);
        if (pulled) QCOMPARE(board->name, QStringLiteral("Newer on the server"));
        if (!logged.isEmpty()) QVERIFY(f.syncLines().contains(logged));
    }

    // Each row gives a tile's picture and sound as stored locally, then as they must appear in the
    // push. An own file that exists is uploaded and sent as a remote-media reference. A missing
    // picture falls back to the catalog picture for the word, or to an empty path if there is
    // none. A missing recording falls back to tts with no path. Spoken text, local-only paths and
    // references that are already remote are not uploaded.
    void tileMediaAsSent_data() {
        QTest::addColumn<int>("imageSource");
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<int>("soundSource");
        QTest::addColumn<QString>("soundPath");  // "-" for none
        QTest::addColumn<int>("sentImageSource");
        QTest::addColumn<QString>("sentImagePath");
        QTest::addColumn<int>("sentSoundSource");
        QTest::addColumn<QString>("sentSoundPath");    // "-" for null
        QTest::addColumn<QByteArray>("uploadedType");  // empty: nothing uploaded
        QTest::addColumn<QString>("word");             // the catalog has a picture for "dog" only
        // The columns carry the enum values as ints so the rows stay plain data.
        const int custom = int(ImageSource::custom);
        const int catalog = int(ImageSource::arasaac);
        const int tts = int(SoundSource::tts);
        const int recorded = int(SoundSource::recorded);
        const int spoken = int(SoundSource::custom);
        QTest::newRow("own picture") << custom << "media/images/cat.png" << tts << "-" << custom
                                     << "remote-media://stored-1" << tts << "-" << QByteArray("image/png") << "cat";
        QTest::newRow("picture file gone, catalog picture")
            << custom << "media/images/gone.jpg" << tts << "-" << catalog << "assets/pictos/dog.png" << tts << "-"
            << QByteArray() << "dog";
        QTest::newRow("picture file gone, no catalog picture")
            << custom << "media/images/gone.webp" << tts << "-" << custom << "" << tts << "-" << QByteArray() << "cat";
        QTest::newRow("recording") << catalog << "assets/x.png" << recorded << "media/audio/hi.m4a" << catalog
                                   << "assets/x.png" << recorded << "remote-media://stored-1" << QByteArray("audio/mp4")
                                   << "hi";
        QTest::newRow("recording file gone") << catalog << "assets/x.png" << recorded << "media/audio/gone.wav"
                                             << catalog << "assets/x.png" << tts << "-" << QByteArray() << "hi";
        QTest::newRow("custom spoken text")
            << catalog << "assets/x.png" << spoken << "say hello, friend" << catalog << "assets/x.png" << spoken
            << "say hello, friend" << QByteArray() << "hello";
        QTest::newRow("local-only photo") << custom << "media/local_only/t1/a.jpg" << tts << "-" << custom << "" << tts
                                          << "-" << QByteArray() << "dog";
        QTest::newRow("already remote") << custom << "remote-media://m9" << tts << "-" << custom << "remote-media://m9"
                                        << tts << "-" << QByteArray() << "dog";
    }

    void tileMediaAsSent() {
        QFETCH(int, imageSource);
        QFETCH(QString, imagePath);
        QFETCH(int, soundSource);
        QFETCH(QString, soundPath);
        QFETCH(int, sentImageSource);
        QFETCH(QString, sentImagePath);
        QFETCH(int, sentSoundSource);
        QFETCH(QString, sentSoundPath);
        QFETCH(QByteArray, uploadedType);
        QFETCH(QString, word);
        BoardSyncFixture f;
        f.signIn(kUser);
        f.acceptPushes();
        // Every upload is answered with the id stored-1, which then appears in the pushed tile.
        f.replyJson("POST", "/api/sync/media", Json{{"id", "stored-1"}});
        f.writeMedia("media/images/cat.png", "png bytes");
        f.writeMedia("media/audio/hi.m4a", "m4a bytes");
        f.writeMedia("media/local_only/t1/a.jpg", "private photo");
        f.pictures.pictures.insert("dog", "assets/pictos/dog.png");
        // Paths under media/local_only/ are treated as private. Their tiles are sent with an empty
        // path, and nothing is uploaded for them.
        f.hooks.isLocalOnlyMediaPath = [](const QString& path) { return path.startsWith("media/local_only/"); };
        f.putBoard(ownBoard("b1"));
        TileEntity tile = BoardSyncFixture::makeTile("t1", "b1", word);
        tile.imageSource = ImageSource(imageSource);
        tile.imagePath = imagePath;
        tile.soundSource = SoundSource(soundSource);
        if (soundPath != "-") tile.soundPath = soundPath;
        f.putTile(tile);

        awaitTask(f.start().pushBoard("b1"));

        const Json sent = sentTile(f);
        QCOMPARE(sent["imageSource"], Json(storedName(ImageSource(sentImageSource)).toStdString()));
        QCOMPARE(sent["imagePath"], Json(sentImagePath.toStdString()));
        QCOMPARE(sent["soundSource"], Json(storedName(SoundSource(sentSoundSource)).toStdString()));
        // A "-" in the sent column means the soundPath must be JSON null.
        QCOMPARE(sent["soundPath"], sentSoundPath == "-" ? Json() : Json(sentSoundPath.toStdString()));
        const QList<FakeHttpRequest> uploads = f.requestsTo("POST", "/api/sync/media");
        QCOMPARE(uploads.size(), uploadedType.isEmpty() ? 0 : 1);
        if (!uploadedType.isEmpty()) {
            QVERIFY(uploads.first().body.contains(uploadedType));
            // A first upload carries the first id from the uuid generator, along with the file's
            // content type.
            QVERIFY(uploads.first().body.contains(FakeUuidGenerator::nth(1).toLatin1()));
        }
        // The local tile keeps its own references.
        QCOMPARE(f.tiles("b1").front().imagePath, imagePath);
    }

    // Each push uploads the file again. The second upload uses the id the backend returned the
    // first time, kept in the media id map, rather than a new uuid.
    void uploadedFileKeepsItsMediaId() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.acceptPushes();
        f.replyJson("POST", "/api/sync/media", Json{{"id", "stored-1"}});
        f.writeMedia("media/images/cat.png", "png bytes");
        f.putBoard(ownBoard("b1"));
        TileEntity tile = BoardSyncFixture::makeTile("t1", "b1");
        tile.imageSource = ImageSource::custom;
        tile.imagePath = QStringLiteral("media/images/cat.png");
        f.putTile(tile);
        BoardSyncService& sync = f.start();

        awaitTask(sync.pushBoard("b1"));
        awaitTask(sync.pushBoard("b1"));

        const QList<FakeHttpRequest> uploads = f.requestsTo("POST", "/api/sync/media");
        QCOMPARE(uploads.size(), 2);  // every push sends the file again, under the id it got
        QVERIFY(uploads[1].body.contains("stored-1"));
        QVERIFY(!uploads[1].body.contains(FakeUuidGenerator::nth(1).toLatin1()));
        // The map is stored as a JSON object from local path to media id.
        QCOMPARE(f.preferences.getString(BoardSyncService::kMediaIdsKey),
                 std::optional<QString>(R"({"media/images/cat.png":"stored-1"})"));
    }

    // An upload refused with 507 holds back only the board whose tile needs that file. That board
    // counts as failed, gets no sync stamp, and no media id is saved for it. The other board is
    // pushed as usual.
    void failedUploadHoldsBackOnlyItsBoard() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        f.replyJson("POST", "/api/sync/media", Json{{"detail", "storage full"}}, 507);
        f.writeMedia("media/images/cat.png", "png bytes");
        f.putBoard(ownBoard("with-picture"));
        f.putBoard(ownBoard("plain"));
        TileEntity tile = BoardSyncFixture::makeTile("t1", "with-picture");
        tile.imageSource = ImageSource::custom;
        tile.imagePath = QStringLiteral("media/images/cat.png");
        f.putTile(tile);

        const SyncReport report = awaitTask(f.start().syncAll());

        QCOMPARE(report, (SyncReport{.pushed = 1, .failed = 1}));
        QCOMPARE(pushedIds(f), QStringList{"plain"});
        QVERIFY(f.syncLines().contains("[Sync] skipping with-picture (media upload failed)"));
        QVERIFY(!f.board("with-picture")->lastSyncedAt);
        QVERIFY(!f.preferences.contains(BoardSyncService::kMediaIdsKey));
    }

    // The stored extension follows the reply's content type. Per these rows, webp is stored as
    // .jpg, png as .png, aac as .m4a, and a reply with no type as .bin. Files are named
    // remote-<id> under the images or audio folder.
    void downloadedMediaIsStoredByItsType_data() {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("stored");
        QTest::newRow("webp picture") << true << QByteArray("image/webp") << "media/images/remote-m1.jpg";
        QTest::newRow("png picture") << true << QByteArray("image/png") << "media/images/remote-m1.png";
        QTest::newRow("recording without type") << false << QByteArray() << "media/audio/remote-m1.bin";
        QTest::newRow("aac recording") << false << QByteArray("audio/aac") << "media/audio/remote-m1.m4a";
    }

    // Two tiles of one pulled board share a media id. The file is fetched once, and both tiles are
    // rewritten to the same local path.
    void downloadedMediaIsStoredByItsType() {
        QFETCH(bool, picture);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, stored);
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        f.server.route("GET", "/api/sync/media/m1",
                       [contentType](const FakeHttpRequest&) { return mediaReply(contentType, "media bytes"); });
        TileEntity tile = BoardSyncFixture::makeTile("t1", "b1");
        tile.imageSource = ImageSource::custom;
        if (picture) {
            tile.imagePath = QStringLiteral("remote-media://m1");
        } else {
            tile.soundSource = SoundSource::recorded;
            tile.soundPath = QStringLiteral("remote-media://m1");
        }
        TileEntity sameFile = tile;
        sameFile.id = QStringLiteral("t2");
        // The manifest lists b1 as changed at T, so the sync pulls its row.
        f.replyJson("GET", "/api/sync/boards", Json::array({BoardSyncFixture::manifestEntry("b1", at(T))}));
        f.replyJson("GET", "/api/sync/boards/b1",
                    BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard("b1"), {tile, sameFile}, at(T)));

        awaitTask(f.start().syncAll());

        QCOMPARE(f.requestsTo("GET", "/api/sync/media/m1").size(), 1);  // fetched once per board
        QVERIFY(f.mediaExists(stored));
        for (const TileEntity& pulled : f.tiles("b1")) {
            QCOMPARE(picture ? pulled.imagePath : *pulled.soundPath, stored);
        }
    }

    // A file already named for this media id means no download at all. The tile is pointed at the
    // existing file, here with a .png extension.
    void mediaAlreadyHereIsNotFetchedAgain() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        f.writeMedia("media/images/remote-m1.png", "earlier");
        TileEntity tile = BoardSyncFixture::makeTile("t1", "b1");
        tile.imageSource = ImageSource::custom;
        tile.imagePath = QStringLiteral("remote-media://m1");
        f.replyJson("GET", "/api/sync/boards", Json::array({BoardSyncFixture::manifestEntry("b1", at(T))}));
        f.replyJson("GET", "/api/sync/boards/b1",
                    BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard("b1"), {tile}, at(T)));

        awaitTask(f.start().syncAll());

        QCOMPARE(f.requestsUnder("GET", "/api/sync/media").size(), 0);
        QCOMPARE(f.tiles("b1").front().imagePath, QStringLiteral("media/images/remote-m1.png"));
    }

    // A media id containing path parts such as "../" is refused and logged once. Its tile keeps
    // the remote reference, and the nearby local file is left as it was. The prefix route would
    // answer any id, so a single request for m2 shows the bad id was never requested.
    void mediaIdThatIsNotPlainStaysRemote() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        f.server.routePrefix("GET", "/api/sync/media/",
                             [](const FakeHttpRequest&) { return mediaReply("image/jpeg", "server bytes"); });
        f.writeMedia("media/images/mine.jpg", "my own picture");
        TileEntity tile = BoardSyncFixture::makeTile("t1", "b1");
        tile.imageSource = ImageSource::custom;
        tile.imagePath = QStringLiteral("remote-media://x/../mine");
        TileEntity fine = BoardSyncFixture::makeTile("t2", "b1");
        fine.imageSource = ImageSource::custom;
        fine.imagePath = QStringLiteral("remote-media://m2");
        f.replyJson("GET", "/api/sync/boards", Json::array({BoardSyncFixture::manifestEntry("b1", at(T))}));
        f.replyJson("GET", "/api/sync/boards/b1",
                    BoardSyncFixture::boardRow(BoardSyncFixture::makeBoard("b1"), {tile, fine}, at(T)));

        awaitTask(f.start().syncAll());

        QCOMPARE(f.requestsUnder("GET", "/api/sync/media/").size(), 1);
        QCOMPARE(f.requestsUnder("GET", "/api/sync/media/").first().path(), QStringLiteral("/api/sync/media/m2"));
        QFile mine(f.mediaRoot() + "/media/images/mine.jpg");
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("my own picture"));
        QHash<QString, QString> paths;
        for (const TileEntity& pulled : f.tiles("b1")) paths.insert(pulled.id, pulled.imagePath);
        QCOMPARE(paths.value("t1"), QStringLiteral("remote-media://x/../mine"));
        QCOMPARE(paths.value("t2"), QStringLiteral("media/images/remote-m2.jpg"));
        QCOMPARE(f.syncLines().filter("media id refused").size(), 1);
    }

    // A pulled tile whose id is not a plain id is dropped and logged, while the rest of the board
    // is still stored and counted as pulled. The restore hook runs only for the tile that is kept.
    void pulledTileWithUnusableIdIsLeftOut() {
        BoardSyncFixture f;
        f.signIn(kUser);
        f.routeQuietBackend();
        f.replyJson("GET", "/api/sync/boards", Json::array({BoardSyncFixture::manifestEntry("b1", at(T))}));
        f.replyJson("GET", "/api/sync/boards/b1",
                    BoardSyncFixture::boardRow(
                        BoardSyncFixture::makeBoard("b1"),
                        {BoardSyncFixture::makeTile("../t1", "b1"), BoardSyncFixture::makeTile("t2", "b1")}, at(T)));
        int restored = 0;
        f.hooks.restoreLocalOnlyMedia = [&restored](TileEntity tile) {
            ++restored;
            return tile;
        };

        QCOMPARE(awaitTask(f.start().syncAll()).pulled, 1);

        const std::vector<TileEntity> tiles = f.tiles("b1");
        QCOMPARE(tiles.size(), size_t(1));
        QCOMPARE(tiles.front().id, QStringLiteral("t2"));
        QCOMPARE(restored, 1);
        QCOMPARE(f.syncLines().filter("whose id is not a plain id").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBoardSyncPush)
#include "test_board_sync_push.moc"
