#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "data/database/app_database.h"
#include "data/services/board_sync_local_only.h"
#include "data/services/tovaka_api_client.h"
#include "platform/ini_preferences.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/fake_backend.h"
#include "support/fake_backend_sync.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/sync_device_fixture.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;

namespace {

const QString kPushPath = QStringLiteral("/api/sync/boards");

QCoro::Task<bool> readFlag(const bool* flag, const bool* fails) {
    if (*fails) throw std::runtime_error("the settings cannot be read");
    co_return *flag;
}

QCoro::Task<> recordPush(QStringList* pushed, QString boardId) {
    pushed->append(boardId);
    co_return;
}

QCoro::Task<> runAndMark(QCoro::Task<> task, bool* done) {
    co_await task;
    *done = true;
}

// A signed-in device of account "u1" with a real board store, preferences in a file, and a backend whose answers
// to POST /sync/boards each test scripts.
struct Fixture {
    enum class Backend { answer, offline, errorReply, hold };

    Fixture() : api(&network, server.baseUrl().toString()) {
        api.tokenStore().accessToken = QStringLiteral("token");
        server.route("POST", kPushPath, [this](const FakeHttpRequest& request) { return answer(request); });
        start();
    }

    void start() {
        preferences = std::make_unique<IniPreferences>(dir.path() + QStringLiteral("/preferences.ini"));
        LocalOnlySyncHost host{
            .cancelPendingPush = [this](const QString& id) { cancelled.append(id); },
            .pushBoard = [this](QString id) { return recordPush(&pushed, std::move(id)); },
            .resetMediaIdMap = [this] { ++mediaResets; },
            .sessionUserId = [this] { return userId; },
        };
        sync = std::make_unique<LocalOnlySync>(
            std::move(host), api, store.boards(), *preferences, [this] { return readFlag(&deviceFlag, &flagFails); },
            clock);
    }

    // What a restart keeps: the preferences file and the database.
    void restart() {
        sync.reset();
        preferences.reset();
        start();
    }

    FakeHttpResponse answer(const FakeHttpRequest& request) {
        const Json items = Json::parse(request.body.toStdString());
        purgeRequests.append(items);
        switch (backend) {
            case Backend::offline: {
                auto stream = FakeHttpStream::create();
                stream->abort();
                return FakeHttpResponse::streamed(200, "application/json", stream);
            }
            case Backend::errorReply:
                return FakeHttpResponse::json(500, R"({"detail":"down"})");
            case Backend::hold:
                held = FakeHttpStream::create();
                backend = Backend::answer;
                return FakeHttpResponse::streamed(200, "application/json", held);
            case Backend::answer:
                break;
        }
        Json results = Json::array();
        for (const Json& item : items) {
            const QString id = QString::fromStdString(item.at("id").get<std::string>());
            if (silentFor.contains(id)) continue;
            results.push_back({{"id", id.toStdString()}, {"status", statusFor.value(id, "deleted").toStdString()}});
        }
        return FakeHttpResponse::json(200, QByteArray::fromStdString(results.dump()));
    }

    void addBoard(const QString& id, const BoardEntity::Changes& changes = {}) {
        test::awaitTask(store.boards().createBoard(test::BoardStoreFixture::board(id).copyWith(changes)));
    }
    // A board with a cloud copy: synced once.
    void addSyncedBoard(const QString& id) { addBoard(id, {.lastSyncedAt = Timestamp::fromSecondsSinceEpoch(1)}); }

    BoardSyncMode modeOf(const QString& id) {
        return test::awaitTask(store.boards().getBoardByIdAnyState(id))->syncMode;
    }
    void set(const QString& id, BoardSyncMode mode) { test::awaitTask(sync->setBoardSyncMode(id, mode)); }
    QStringList pending() { return test::awaitTask(sync->pendingServerPurges()); }
    // The queue as the database holds it, read past the service.
    QStringList storedQueue() {
        QStringList ids;
        for (const BoardPtr& board : test::awaitTask(store.boards().getBoardsAwaitingPurge(std::nullopt)))
            ids << board->id;
        ids.sort();
        return ids;
    }

    test::BoardStoreFixture store;
    FakeHttpServer server;
    QNetworkAccessManager network;
    TovakaApiClient api;
    QTemporaryDir dir;
    std::unique_ptr<IniPreferences> preferences;
    FakeClock clock;
    std::unique_ptr<LocalOnlySync> sync;

    std::optional<QString> userId = QStringLiteral("u1");
    bool deviceFlag = false;
    bool flagFails = false;
    QStringList cancelled;
    QStringList pushed;
    int mediaResets = 0;

    Backend backend = Backend::answer;
    QHash<QString, QString> statusFor;  // "deleted" unless given
    QSet<QString> silentFor;            // boards the reply leaves out
    std::shared_ptr<FakeHttpStream> held;
    QList<Json> purgeRequests;
};

QStringList sorted(QStringList ids) {
    ids.sort();
    return ids;
}

// --- Two devices of one account on the backend stand-in -----------------------------------------------------------

template <typename T>
T awaited(QCoro::Task<T>&& task) {
    return test::awaitTaskWithin(std::move(task), test::SyncDevice::kWait);
}

// The stand-in and the time it shares with the devices; time moves only when a test moves it.
struct World {
    FakeClock clock{Timestamp::fromSecondsSinceEpoch(1735725600)};
    FakeBackend backend{[this] { return clock.now().secondsSinceEpoch(); }};
    test::SyncDevice a{backend, clock, QStringLiteral("ann@example.org")};
    test::SyncDevice b{backend, clock, QStringLiteral("ann@example.org")};
    QStringList boards;

    // Two boards made on A, synced to the cloud and to B.
    World() {
        a.open();
        b.open();
        for (const QString& name : {QStringLiteral("Photos"), QStringLiteral("School")}) {
            const QString id = a.createBoard(name).id;
            a.addTile(id, name.toLower());
            boards << id;
        }
        a.syncAll();
        b.syncAll();
        later();
    }

    void later() { clock.advanceSeconds(7); }
    bool cloudCopy(const QString& id) { return backend.sync().boardRow(a.userId(), id).has_value(); }

    // SQL on A's database file while the program is not running on it.
    void runOnA(const char* sql) {
        a.close();
        SystemSqliteLibrary sqlite;
        const QString folder = a.folder();
        AppDatabase db([folder] { return folder; }, &sqlite, nullptr);
        test::awaitTask(db.run<void>([sql](SqlConnection& c) { c.executeScript(sql); }));
        db.close();
    }
    // A stop between two writes of one switch: the write that gives a second own board the mode that another one
    // already has fails, and nothing the switch did after the first write happens.
    void stopAtTheSecondModeWrite() {
        runOnA(
            "CREATE TRIGGER stop_switch BEFORE UPDATE OF sync_mode ON boards WHEN (SELECT COUNT(*) FROM boards "
            "WHERE sync_mode = NEW.sync_mode AND id <> NEW.id AND remote_role IS NULL) > 0 "
            "BEGIN SELECT RAISE(ABORT, 'the program stopped'); END;");
        a.open();
    }
    // The program is started again, nothing in its way any more.
    void restartA() {
        runOnA("DROP TRIGGER IF EXISTS stop_switch;");
        a.open();
    }
    void switchAllOnA(BoardSyncMode mode) { awaited(a.localOnly().setAllOwnBoardsSyncMode(mode)); }
    bool switchAllOnAStops(BoardSyncMode mode) {
        try {
            switchAllOnA(mode);
        } catch (const std::exception&) {
            return true;
        }
        return false;
    }
    void syncBoth() {
        a.syncAll();
        b.syncAll();
    }

    // What must hold whatever a switch went through: A keeps every board; a local-only board has no cloud copy
    // and is gone from B; a synced one is in the cloud and on B. Empty when it holds.
    QStringList faults() {
        QStringList found;
        for (const QString& id : boards) {
            const BoardPtr here = a.liveBoard(id);
            if (!here) {
                found << id + QStringLiteral(": lost on A");
                continue;
            }
            const bool local = here->syncMode == BoardSyncMode::localOnly;
            if (local && cloudCopy(id)) found << id + QStringLiteral(": local-only, still in the cloud");
            if (local && b.liveBoard(id)) found << id + QStringLiteral(": local-only, still on B");
            if (!local && !cloudCopy(id)) found << id + QStringLiteral(": synced, lost in the cloud");
            if (!local && !b.liveBoard(id)) found << id + QStringLiteral(": synced, lost on B");
        }
        return found;
    }
    QStringList modesOnA() {
        QStringList modes;
        for (const QString& id : boards) modes << storedName(a.board(id)->syncMode);
        return modes;
    }
};

// An address where nothing listens: the backend as a device without a connection meets it.
QString unreachableOrigin() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return QStringLiteral("http://127.0.0.1:9");
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// The ids that A asked the backend to purge.
QStringList purgedIds(const test::SyncDevice& device) {
    QStringList ids;
    for (const FakeHttpRequest& request : device.requests("POST", QStringLiteral("/api/sync/boards"))) {
        const Json items = Json::parse(request.body.toStdString(), nullptr, false);
        if (!items.is_array()) continue;
        for (const Json& item : items) {
            if (item.value("purge", false)) ids << QString::fromStdString(item.value("id", std::string()));
        }
    }
    return ids;
}

}  // namespace

Q_DECLARE_METATYPE(Fixture::Backend)
Q_DECLARE_METATYPE(tovaka::BoardSyncMode)

class TestBoardSyncLocalOnly : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aNeverSyncedBoardQueuesNothing() {
        Fixture f;
        f.addBoard("b1");
        f.set("b1", BoardSyncMode::localOnly);
        QCOMPARE(f.modeOf("b1"), BoardSyncMode::localOnly);
        QCOMPARE(f.cancelled, QStringList{"b1"});
        QVERIFY(f.pending().isEmpty());
        QCOMPARE(f.server.requestCount(), 0);
    }

    // Offline, the cloud copy waits in the queue; the next flush that reaches the backend sends the purge item.
    void anOfflineSwitchIsPurgedByTheNextFlush() {
        Fixture f;
        f.addSyncedBoard("b1");
        f.backend = Fixture::Backend::offline;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Sync\\] local-only purge deferred: "));
        f.set("b1", BoardSyncMode::localOnly);
        QCOMPARE(f.server.requestCount(), 1);
        QCOMPARE(f.pending(), QStringList{"b1"});
        QCOMPARE(f.storedQueue(), QStringList{"b1"});

        f.backend = Fixture::Backend::answer;
        f.clock.advanceSeconds(60);
        test::awaitTask(f.sync->flushPendingPurges());
        QCOMPARE(f.purgeRequests.size(), 2);
        const Json expected = Json::parse(R"([{"id": "b1", "name": "", "payload": {"board": {"id": "b1"}, "tiles": []},
            "schema_version": 4, "client_updated_at": "2024-01-15T10:31:00.000Z",
            "deleted_at": "2024-01-15T10:31:00.000Z", "sort_order": 0, "purge": true}])");
        QCOMPARE(QString::fromStdString(f.purgeRequests.last().dump()), QString::fromStdString(expected.dump()));
        QVERIFY(f.pending().isEmpty());
        QVERIFY(f.storedQueue().isEmpty());
    }

    // Only a confirmed deletion ends the wait: "conflict" and every other outcome may leave the cloud copy.
    void onlyAConfirmedDeletionLeavesTheQueue_data() {
        QTest::addColumn<Fixture::Backend>("backend");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("kept");
        QTest::newRow("deleted") << Fixture::Backend::answer << "deleted" << true << false;
        QTest::newRow("conflict") << Fixture::Backend::answer << "conflict" << true << true;
        QTest::newRow("invalid") << Fixture::Backend::answer << "invalid" << true << true;
        QTest::newRow("no answer for the board") << Fixture::Backend::answer << "" << false << true;
        QTest::newRow("error reply") << Fixture::Backend::errorReply << "" << false << true;
    }
    void onlyAConfirmedDeletionLeavesTheQueue() {
        QFETCH(Fixture::Backend, backend);
        QFETCH(QString, status);
        QFETCH(bool, answered);
        QFETCH(bool, kept);
        Fixture f;
        f.addSyncedBoard("b1");
        f.addSyncedBoard("b2");
        f.backend = backend;
        if (answered) f.statusFor.insert("b1", status);
        if (!answered) f.silentFor.insert("b1");
        if (backend == Fixture::Backend::errorReply) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Sync\\] local-only purge deferred: "));
        } else if (kept) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Sync\\] local-only purge not confirmed"));
        }
        test::awaitTask(f.sync->setAllOwnBoardsSyncMode(BoardSyncMode::localOnly));

        QCOMPARE(f.server.requestCount(), 1);
        QStringList expected;
        if (kept) expected << "b1";
        if (backend == Fixture::Backend::errorReply) expected << "b2";
        QCOMPARE(f.pending(), expected);
    }

    void switchingBackLeavesTheQueueForgetsMediaIdsAndPushesOnce() {
        Fixture f;
        f.addSyncedBoard("b1");
        f.backend = Fixture::Backend::offline;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Sync\\] local-only purge deferred: "));
        f.set("b1", BoardSyncMode::localOnly);
        QCOMPARE(f.pending(), QStringList{"b1"});

        f.backend = Fixture::Backend::answer;
        f.set("b1", BoardSyncMode::synced);
        QCOMPARE(f.modeOf("b1"), BoardSyncMode::synced);
        QVERIFY(f.pending().isEmpty());
        QCOMPARE(f.mediaResets, 1);
        QCOMPARE(f.pushed, QStringList{"b1"});
        QCOMPARE(f.server.requestCount(), 1);  // only the purge attempt made while offline

        // Already synced: nothing changes, nothing is pushed again.
        f.set("b1", BoardSyncMode::synced);
        QCOMPARE(f.pushed, QStringList{"b1"});
        QCOMPARE(f.mediaResets, 1);
    }

    void aDeletedBoardSwitchedBackIsNotPushed() {
        Fixture f;
        f.addBoard("b1", {.syncMode = BoardSyncMode::localOnly});
        test::awaitTask(f.store.boards().deleteBoard("b1"));
        f.set("b1", BoardSyncMode::synced);
        QCOMPARE(f.modeOf("b1"), BoardSyncMode::synced);
        QVERIFY(f.pushed.isEmpty());
        QCOMPARE(f.mediaResets, 0);
    }

    void allOwnBoardsLeaveLockedPackMirrorAndOtherAccountBoards_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("switched");
        QTest::newRow("signed in") << true << QStringList{"loose", "own", "template"};
        QTest::newRow("signed out") << false << QStringList{"loose"};
    }
    void allOwnBoardsLeaveLockedPackMirrorAndOtherAccountBoards() {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, switched);
        Fixture f;
        if (!signedIn) f.userId.reset();
        const QString u1 = QStringLiteral("u1");
        f.addBoard("own", {.accountUserId = u1});
        f.addBoard("loose");
        f.addBoard("template", {.isTemplate = true, .accountUserId = u1});
        f.addBoard("other", {.accountUserId = QStringLiteral("u2")});
        f.addBoard("locked", {.isLocked = true, .accountUserId = u1});
        f.addBoard("pack", {.description = QStringLiteral("tovaka_pack")});
        f.addBoard("mirror", {.remoteRole = QStringLiteral("received"), .accountUserId = u1});
        test::awaitTask(f.sync->setAllOwnBoardsSyncMode(BoardSyncMode::localOnly));

        QStringList localOnly;
        for (const QString id : {"own", "loose", "template", "other", "locked", "pack", "mirror"}) {
            if (f.modeOf(id) == BoardSyncMode::localOnly) localOnly << id;
        }
        QCOMPARE(sorted(localOnly), switched);
        QCOMPARE(sorted(f.cancelled), switched);
    }

    void ensureCloudAllowed_data() {
        QTest::addColumn<bool>("deviceFlag");
        QTest::addColumn<bool>("flagFails");
        QTest::addColumn<QStringList>("boards");
        QTest::addColumn<QString>("refusal");  // empty: allowed
        QTest::newRow("no boards") << false << false << QStringList{} << "";
        QTest::newRow("no boards on a local-only device")
            << true << false << QStringList{} << "LocalOnlyException(device: true)";
        QTest::newRow("unknown and synced boards") << false << false << QStringList{"nowhere", "synced"} << "";
        QTest::newRow("a local-only board")
            << false << false << QStringList{"synced", "local"} << "LocalOnlyException(device: false)";
        QTest::newRow("a deleted local-only board")
            << false << false << QStringList{"deleted"} << "LocalOnlyException(device: false)";
        QTest::newRow("an unreadable device flag counts as off") << false << true << QStringList{"synced"} << "";
    }
    void ensureCloudAllowed() {
        QFETCH(bool, deviceFlag);
        QFETCH(bool, flagFails);
        QFETCH(QStringList, boards);
        QFETCH(QString, refusal);
        Fixture f;
        f.deviceFlag = deviceFlag;
        f.flagFails = flagFails;
        f.addBoard("synced");
        f.addBoard("local", {.syncMode = BoardSyncMode::localOnly});
        f.addBoard("deleted", {.syncMode = BoardSyncMode::localOnly});
        test::awaitTask(f.store.boards().deleteBoard("deleted"));
        try {
            test::awaitTask(f.sync->ensureCloudAllowed(boards));
            QVERIFY2(refusal.isEmpty(), "allowed");
        } catch (const LocalOnlyException& e) {
            QCOMPARE(e.toString(), refusal);
            QCOMPARE(e.device(), refusal.contains("true"));
        }
    }

    void theQueueOutlivesARestart() {
        Fixture f;
        f.addSyncedBoard("b1");
        f.backend = Fixture::Backend::offline;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Sync\\] local-only purge deferred: "));
        f.set("b1", BoardSyncMode::localOnly);

        f.restart();
        QCOMPARE(f.pending(), QStringList{"b1"});
        f.backend = Fixture::Backend::answer;
        test::awaitTask(f.sync->flushPendingPurges());
        QCOMPARE(f.purgeRequests.last().at(0).at("id").get<std::string>(), "b1");
        QVERIFY(f.storedQueue().isEmpty());
    }

    void nothingIsSentWithoutASession() {
        Fixture f;
        f.userId.reset();
        f.addSyncedBoard("b1");
        f.set("b1", BoardSyncMode::localOnly);
        QCOMPARE(f.server.requestCount(), 0);
        QCOMPARE(f.pending(), QStringList{"b1"});

        f.userId = QStringLiteral("u1");
        test::awaitTask(f.sync->flushPendingPurges());
        QCOMPARE(f.server.requestCount(), 1);
        QVERIFY(f.pending().isEmpty());
    }

    // A flush whose reply comes late must not write back the queue it saw when it sent: ids queued meanwhile
    // stay, and an id queued again meanwhile (its cloud copy may have been pushed anew) stays too.
    void aLateReplyNeverDropsAnId_data() {
        QTest::addColumn<bool>("sameBoardAgain");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("another board queued meanwhile") << false << QStringList{"b2"};
        QTest::newRow("the same board queued again meanwhile") << true << QStringList{"b1"};
    }
    void aLateReplyNeverDropsAnId() {
        QFETCH(bool, sameBoardAgain);
        QFETCH(QStringList, expected);
        Fixture f;
        f.addSyncedBoard("b1");
        f.addSyncedBoard("b2");
        f.backend = Fixture::Backend::hold;
        bool firstDone = false;
        auto first = runAndMark(f.sync->setBoardSyncMode("b1", BoardSyncMode::localOnly), &firstDone);
        QVERIFY(f.server.waitForRequests(1));
        QVERIFY(f.held);

        f.backend = Fixture::Backend::offline;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Sync\\] local-only purge deferred: "));
        if (sameBoardAgain) {
            f.set("b1", BoardSyncMode::synced);
            f.set("b1", BoardSyncMode::localOnly);
        } else {
            f.set("b2", BoardSyncMode::localOnly);
        }
        QCOMPARE(f.server.requestCount(), 2);

        f.held->write(R"([{"id": "b1", "status": "deleted"}])");
        f.held->finish();
        QTRY_VERIFY(firstDone);
        QCOMPARE(f.pending(), expected);
        QCOMPARE(f.storedQueue(), expected);
    }

    // A stop part-way through the device switch, then a restart and a sync on both devices: whatever the stop
    // left, no board is lost on either device or in the cloud, and no local-only board keeps a cloud copy.
    // Switching again finishes the switch.
    void aStoppedSwitchLosesNoBoardAndKeepsNoCloudCopy_data() {
        QTest::addColumn<BoardSyncMode>("mode");
        QTest::newRow("switching on") << BoardSyncMode::localOnly;
        QTest::newRow("switching back to sync") << BoardSyncMode::synced;
    }
    void aStoppedSwitchLosesNoBoardAndKeepsNoCloudCopy() {
        QFETCH(BoardSyncMode, mode);
        World w;
        if (mode == BoardSyncMode::synced) {
            // Switched on while offline: both cloud copies wait for their purge.
            w.a.close();
            w.a.open(unreachableOrigin());
            w.switchAllOnA(BoardSyncMode::localOnly);
            w.later();
            QVERIFY(w.cloudCopy(w.boards[0]) && w.cloudCopy(w.boards[1]));
        }

        w.stopAtTheSecondModeWrite();
        QVERIFY(w.switchAllOnAStops(mode));
        w.restartA();
        w.syncBoth();
        QVERIFY2(w.faults().isEmpty(), qPrintable(w.faults().join(QStringLiteral("; "))));

        w.later();
        w.switchAllOnA(mode);
        const QString name = storedName(mode);
        QCOMPARE(w.modesOnA(), (QStringList{name, name}));
        if (mode == BoardSyncMode::synced) {
            // The switch pushes both boards back; the next sync is not to race it.
            QTRY_VERIFY(w.cloudCopy(w.boards[0]) && w.cloudCopy(w.boards[1]));
        }
        w.syncBoth();
        QVERIFY2(w.faults().isEmpty(), qPrintable(w.faults().join(QStringLiteral("; "))));
        for (const QString& id : w.boards) QCOMPARE(!w.b.liveBoard(id), mode == BoardSyncMode::localOnly);
    }

    // Switched back to sync after its cloud copy was purged, a board whose push the program did not live to make
    // is in the cloud and on B again after the next sync, and still on A.
    void aBoardSyncedAgainAfterItsPurgeSurvivesAStopBeforeItsPush() {
        World w;
        const QString id = w.boards[0];
        awaited(w.a.localOnly().setBoardSyncMode(id, BoardSyncMode::localOnly));
        w.syncBoth();
        QVERIFY(!w.cloudCopy(id));
        QVERIFY(!w.b.liveBoard(id));

        w.later();
        awaited(w.a.localOnly().setBoardSyncMode(id, BoardSyncMode::synced));
        w.a.close();  // before the debounced push
        w.a.open();
        w.syncBoth();
        // The full sync meets the backend's mark of the purge before it sends the board, whose switch back is
        // later than that mark: the newer change wins and is sent.
        QVERIFY2(w.faults().isEmpty(), qPrintable(w.faults().join(QStringLiteral("; "))));
    }

    // A purge still queued for a board that is synced again, as an earlier version left it when it stopped
    // between its writes, is never sent: the board stays on both devices and in the cloud.
    void aPurgeForABoardSyncedAgainIsNeverSent() {
        World w;
        const QString id = w.boards[0];
        w.a.preferences().setStringList(QStringLiteral("sync_pending_local_only_purges"), QStringList{id});
        w.a.close();
        w.a.open();
        w.syncBoth();
        QCOMPARE(purgedIds(w.a), QStringList{});
        QVERIFY(w.a.liveBoard(id));
        QVERIFY(w.cloudCopy(id));
        QVERIFY(w.b.liveBoard(id));
    }
};

QTEST_MAIN(TestBoardSyncLocalOnly)
#include "test_board_sync_local_only.moc"
