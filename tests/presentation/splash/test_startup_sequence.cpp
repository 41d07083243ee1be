/*
 * Runs StartupSequence over an AppHarness that builds the whole provider graph on fake storage and
 * a fake backend. The checks cover the route it returns, first-launch seeding and analytics, the
 * one-time removal of legacy templates, containment and logging of each step's failure, the choice
 * of opening board and a late version check redirecting the router. StartupOperations bundles the
 * sequence's steps as replaceable functions; tests take the real set from startupOperationsFor and
 * swap single members for throwing ones. The version and broadcast checks keep running after a
 * route is returned, so runSequence waits for them before the harness is torn down.
 */
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QtTest>

#include "core/util/log_categories.h"
#include "data/database/app_database.h"
#include "data/providers/app_status_state.h"
#include "data/services/app_config_service.h"
#include "data/services/auth_service.h"
#include "data/services/auth_session.h"
#include "data/services/debug_log_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/navigation/app_router.h"
#include "presentation/splash/startup_sequence.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "wiring/app_providers.h"
#include "wiring/startup_operations_wiring.h"

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

// The co_return makes this a coroutine, so the exception is carried by the task and thrown where
// the sequence awaits it.
QCoro::Task<void> failing() {
    throw std::runtime_error("injected failure");
    co_return;
}

// The same as failing, for steps whose task yields a bool.
QCoro::Task<bool> failingBool() {
    throw std::runtime_error("injected failure");
    co_return false;
}

// Holds the version check's answer back until the test opens it.
class VersionGate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// "update_required", at once without a gate, else once the gate opens.
QCoro::Task<AppVersionStatus> updateRequiredOnceOpen(QPointer<VersionGate> gate) {
    // A null gate means answer at once; otherwise the signal's awaitable is made first and the
    // answer waits until opened is emitted.
    if (gate) {
        auto opened = qCoro(gate.data(), &VersionGate::opened);
        co_await std::move(opened);
    }
    AppVersionStatus status;
    status.status = QString::fromLatin1("update_required");
    co_return status;
}

// Messages are matched by prefix, because entries can carry details after the fixed text, while
// the level must match exactly.
bool hasEntry(DebugLogService& log, const QString& message, const QString& level) {
    for (const DebugLogEntry& e : log.entries()) {
        if (e.message.startsWith(message) && e.level == level) return true;
    }
    return false;
}

// A background check is done once its result is stored in appStatus or its "skipped" warning has
// been logged; both the version and the broadcast check have to be done.
bool backgroundDone(AppProviders& p) {
    auto logged = [&p](const char* line) {
        for (const DebugLogEntry& e : p.debugLog().entries()) {
            if (e.message.startsWith(QLatin1String(line))) return true;
        }
        return false;
    };
    return (p.appStatus().versionStatus() || logged("[Splash] Version check skipped")) &&
           (p.appStatus().broadcast() || logged("[Splash] Broadcast check skipped"));
}

QString runSequence(AppProviders& p, StartupOperations ops) {
    // run is static and takes the shared pointer itself, not a reference, so the sequence can stay
    // alive while the background work that holds that pointer goes on.
    auto sequence =
        std::make_shared<StartupSequence>(std::move(ops), p.debugLog(), p.analytics(), *p.environment().preferences,
                                          p.appStatus(), p.startup(), p.router());
    const QString route = awaitTask(StartupSequence::run(sequence));
    // The checks run on in the background; let them end before the test tears the program down.
    (void)QTest::qWaitFor([&p] { return backgroundDone(p); }, 20000);
    return route;
}

QString runSequence(AppProviders& p) { return runSequence(p, startupOperationsFor(p)); }

// Counts the seeded words; COUNT(*) comes back from scalar as a qint64, which std::get reads
// before the cast to int.
int wordRows(AppProviders& p) {
    return awaitTask(p.database().run<int>([](SqlConnection& c) {
        return static_cast<int>(std::get<qint64>(c.scalar("SELECT COUNT(*) FROM word_entries")));
    }));
}

// Creation and update times are set to the same instant; template and lock flags come from the
// caller.
BoardEntity board(const QString& id, const QString& name, bool isTemplate, bool locked) {
    const Timestamp now = Timestamp::systemNow();
    BoardEntity b{.id = id, .name = name, .createdAt = now, .updatedAt = now};
    b.isTemplate = isTemplate;
    b.isLocked = locked;
    return b;
}

}  // namespace

class TestStartupSequence : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3")); }

    void freshInstallWithoutSessionGoesToSignIn() {
        AppHarness h;
        AppProviders& p = h.build();
        // completed turns from false to true only through the sequence run below.
        QVERIFY(!p.startup().completed());
        QCOMPARE(runSequence(p), QStringLiteral("/login"));
        QVERIFY(p.startup().completed());
        // More than 1000 rows shows that word seeding filled the table on a fresh install.
        QVERIFY(wordRows(p) > 1000);
        QCOMPARE(h.analytics.count(QStringLiteral("app_first_launch")), 1);
        // The purge records that it ran, which is what stops it from running on the next start.
        QCOMPARE(h.preferences.getBool(QStringLiteral("legacy_templates_purged_v1")), std::optional<bool>(true));
        const auto boards = awaitTask(p.boards().getAllBoards());
        QVERIFY(std::any_of(boards.begin(), boards.end(), [](const auto& b) { return b->isLocked; }));

        // The second start: no first-launch event, and a template later named like a legacy one stays.
        h.teardown();
        h.analytics.events.clear();
        AppProviders& again = h.build();
        // Created after the purge flag was set, so the one-time purge must leave this template
        // alone even though t1 in the next test has the same name and is removed.
        awaitTask(again.boards().createBoard(board(QStringLiteral("mine"), QStringLiteral("ארוחות"), true, false)));
        QCOMPARE(runSequence(again), QStringLiteral("/login"));
        QCOMPARE(h.analytics.count(QStringLiteral("app_first_launch")), 0);
        QVERIFY(awaitTask(again.boards().getBoardById(QStringLiteral("mine"))));
    }

    // The program's categorised console lines become debug log entries, each once; the log's own echo does not.
    void consoleLinesReachTheDebugLogOnce() {
        AppHarness h;
        AppProviders& p = h.build();
        QCOMPARE(runSequence(p), QStringLiteral("/login"));
        QVERIFY(hasEntry(p.debugLog(), QStringLiteral("[Splash] Word seeding complete"), QStringLiteral("info")));
        const auto entries = p.debugLog().entries();
        // Exactly one "Starting initialization" entry: a line that reached the log twice would
        // count 2.
        const auto starts = std::count_if(entries.begin(), entries.end(), [](const DebugLogEntry& e) {
            return e.message.startsWith(QLatin1String("[Splash] Starting initialization"));
        });
        QCOMPARE(starts, 1);

        // Once the program is gone, its categories write to the console only.
        h.teardown();
        // Logged between two programs; it must not surface in the log of the program built next.
        qCInfo(lcStartup) << "after teardown";
        AppProviders& again = h.build();
        QVERIFY(!hasEntry(again.debugLog(), QStringLiteral("after teardown"), QStringLiteral("info")));
    }

    void legacyTemplatesAreRemovedOnceAndOnlyTheRightOnes() {
        AppHarness h;
        AppProviders& p = h.build();
        auto& boards = p.boards();
        // Unlocked template with a legacy name: the only board the purge removes.
        awaitTask(boards.createBoard(board(QStringLiteral("t1"), QStringLiteral("ארוחות"), true, false)));
        // Locked, so it stays although it is a template.
        awaitTask(boards.createBoard(board(QStringLiteral("t2"), QStringLiteral("בית ספר"), true, true)));
        // Not a template, so it stays.
        awaitTask(boards.createBoard(board(QStringLiteral("t3"), QStringLiteral("רגשות"), false, false)));
        // A template, but its name does not match a legacy one, so it stays.
        awaitTask(boards.createBoard(board(QStringLiteral("t4"), QStringLiteral("רגשות שלי"), true, false)));
        runSequence(p);
        QVERIFY(!awaitTask(boards.getBoardById(QStringLiteral("t1"))));
        QVERIFY(awaitTask(boards.getBoardById(QStringLiteral("t2"))));
        QVERIFY(awaitTask(boards.getBoardById(QStringLiteral("t3"))));
        QVERIFY(awaitTask(boards.getBoardById(QStringLiteral("t4"))));
        QVERIFY(!h.preferences.contains(QStringLiteral("tovaka_pack_version")));
    }

    // Each row names the step to break, the log prefix its failure must write and that entry's
    // level: "error" for the local steps, "warn" for the network checks and the opening-board
    // lookup.
    void eachStepFailsOnItsOwn_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("level");
        QTest::newRow("words") << "seedWords"
                               << "[Splash] Word seed error"
                               << "error";
        QTest::newRow("keyboard") << "seedKeyboard"
                                  << "[Splash] Keyboard seed error"
                                  << "error";
        QTest::newRow("legacy templates") << "allBoards"
                                          << "[Splash] Legacy template purge error"
                                          << "error";
        QTest::newRow("home sections") << "loadHomeSections"
                                       << "[Splash] Section expand load error"
                                       << "error";
        QTest::newRow("package info") << "packageInfo"
                                      << "[Splash] PackageInfo error"
                                      << "error";
        QTest::newRow("session") << "bootstrapSession"
                                 << "[Splash] Auth bootstrap error"
                                 << "error";
        QTest::newRow("speech") << "speechWarmUp"
                                << "[Splash] TTS warmUp error"
                                << "error";
        QTest::newRow("version check") << "checkVersion"
                                       << "[Splash] Version check skipped"
                                       << "warn";
        QTest::newRow("broadcast") << "fetchBroadcast"
                                   << "[Splash] Broadcast check skipped"
                                   << "warn";
        QTest::newRow("app config") << "syncAppConfig"
                                    << "[Splash] App config sync skipped"
                                    << "warn";
        QTest::newRow("opening board") << "getSettings"
                                       << "[Splash] Default board resolve error"
                                       << "warn";
    }

    void eachStepFailsOnItsOwn() {
        QFETCH(QString, step);
        QFETCH(QString, line);
        QFETCH(QString, level);
        AppHarness h;
        // A session valid for 3600 × 24 × 90 = 7,776,000 seconds, 90 days, so a successful start
        // routes to /home.
        h.storeSession(QStringLiteral("user@example.com"), 3600 * 24 * 90);
        AppProviders& p = h.build();
        StartupOperations ops = startupOperationsFor(p);
        if (step == QLatin1String("seedWords")) ops.seedWords = [] { return failing(); };
        if (step == QLatin1String("seedKeyboard")) ops.seedKeyboard = [] { return failing(); };
        if (step == QLatin1String("allBoards")) {
            ops.allBoards = []() -> QCoro::Task<std::vector<std::shared_ptr<const BoardEntity>>> {
                throw std::runtime_error("injected failure");
                co_return {};
            };
        }
        if (step == QLatin1String("loadHomeSections")) ops.loadHomeSections = [] { return failing(); };
        if (step == QLatin1String("packageInfo")) {
            // packageInfo is called directly, not awaited, so this one throws at once.
            ops.packageInfo = []() -> std::pair<QString, QString> { throw std::runtime_error("no package"); };
        }
        if (step == QLatin1String("bootstrapSession")) ops.bootstrapSession = [] { return failing(); };
        if (step == QLatin1String("speechWarmUp")) ops.speechWarmUp = [] { return failing(); };
        if (step == QLatin1String("checkVersion")) {
            ops.checkVersion = [](QString, QString) -> QCoro::Task<AppVersionStatus> {
                throw std::runtime_error("injected failure");
                co_return {};
            };
        }
        if (step == QLatin1String("fetchBroadcast")) {
            ops.fetchBroadcast = []() -> QCoro::Task<BroadcastMessage> {
                throw std::runtime_error("injected failure");
                co_return {};
            };
        }
        if (step == QLatin1String("syncAppConfig")) ops.syncAppConfig = [] { return failingBool(); };
        if (step == QLatin1String("getSettings")) {
            ops.getSettings = []() -> QCoro::Task<UserSettings> {
                throw std::runtime_error("injected failure");
                co_return {};
            };
        }

        const QString route = runSequence(p, ops);
        // Let the background checks finish.
        QTRY_VERIFY(hasEntry(p.debugLog(), line, level));
        QVERIFY(p.startup().completed());
        // Only a failed session bootstrap changes the route, to /login; every other failure still
        // reaches /home.
        QCOMPARE(route, step == QLatin1String("bootstrapSession") ? QStringLiteral("/login") : QStringLiteral("/home"));
        // Only the injected step wrote an error or warning about the start-up.
        for (const DebugLogEntry& e : p.debugLog().entries()) {
            if (e.message.startsWith(QLatin1String("[Splash]")) && e.level != QLatin1String("info")) {
                QCOMPARE(e.message.left(line.size()), line);
            }
        }
    }

    void openingBoard_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("expectedRoute");
        // An empty owner leaves accountUserId unset, "me" is replaced by the signed-in account's
        // id, and any other owner means the board is not opened.
        QTest::newRow("no account on the board") << "open-me"
                                                 << "" << false << "/board/open-me";
        QTest::newRow("the signed-in account") << "open-me"
                                               << "me" << false << "/board/open-me";
        QTest::newRow("another account") << "open-me"
                                         << "someone-else" << false << "/home";
        QTest::newRow("deleted") << "open-me"
                                 << "" << true << "/home";
        // The id is one path segment: a "?", "%" or "/" in it must not open another board or route.
        QTest::newRow("an id with url characters") << "a?b%c/edit"
                                                   << "" << false << "/board/a%3Fb%25c%2Fedit";
    }

    void openingBoard() {
        QFETCH(QString, id);
        QFETCH(QString, owner);
        QFETCH(bool, deleted);
        QFETCH(QString, expectedRoute);
        AppHarness h;
        h.storeSession(QStringLiteral("me@example.com"), 3600 * 24 * 90);
        // The account's id is read from the fake backend before the providers are built.
        const QString myId = h.backend.account(QStringLiteral("me@example.com"))->id;
        AppProviders& p = h.build();
        BoardEntity b = board(id, QStringLiteral("Start"), false, false);
        if (!owner.isEmpty()) b.accountUserId = owner == QLatin1String("me") ? myId : owner;
        awaitTask(p.boards().createBoard(b));
        if (deleted) awaitTask(p.boards().deleteBoard(id));
        // The default board is set through the settings repository, the way a user choice would be
        // stored.
        UserSettings settings = awaitTask(p.userSettingsRepository().getSettings());
        UserSettings::Changes changes;
        changes.defaultBoardId = id;
        awaitTask(p.userSettingsRepository().updateSettings(settings.copyWith(changes)));

        const QString route = runSequence(p);
        QCOMPARE(route, expectedRoute);
        const bool expectBoard = expectedRoute != QLatin1String("/home");
        QCOMPARE(h.analytics.count(QStringLiteral("default_board_opened")), expectBoard ? 1 : 0);
        if (expectBoard) {
            // Parsing the route back and matching pages decodes the escaped segment, so the
            // boardId parameter equals the raw id and the round trip is exact.
            const auto pages = AppRouter::matchPages(RouteLocation::parse(route));
            QVERIFY(pages);
            QCOMPARE(static_cast<int>(pages->last().route), static_cast<int>(RouteId::board));
            QCOMPARE(pages->last().param(QStringLiteral("boardId")), id);
        }
    }

    // The version check runs in the background; whether it answers before the sequence routes or after,
    // "/update-required" wins over the sign-in screen.
    void updateRequiredWinsOverSignIn_data() {
        QTest::addColumn<bool>("answersFirst");
        QTest::newRow("the check answers before the routing") << true;
        QTest::newRow("the check answers after the sequence ended") << false;
    }
    void updateRequiredWinsOverSignIn() {
        QFETCH(bool, answersFirst);
        AppHarness h;
        AppProviders& p = h.build();
        StartupOperations ops = startupOperationsFor(p);
        VersionGate gate;
        // With answersFirst the pointer is null and the check answers immediately; otherwise it
        // waits on this gate.
        QPointer<VersionGate> held = answersFirst ? nullptr : &gate;
        ops.checkVersion = [held](QString, QString) { return updateRequiredOnceOpen(held); };
        auto sequence =
            std::make_shared<StartupSequence>(std::move(ops), p.debugLog(), p.analytics(), *p.environment().preferences,
                                              p.appStatus(), p.startup(), p.router());
        const QString route = awaitTask(StartupSequence::run(sequence));
        QVERIFY(p.startup().completed());
        if (answersFirst) {
            QCOMPARE(route, QStringLiteral("/update-required"));
            return;
        }
        // The splash screen leaves for sign-in; the answer then moves the router from there.
        QCOMPARE(route, QStringLiteral("/login"));
        // The check has not answered yet, so appStatus holds no version status at routing time.
        QVERIFY(!p.appStatus().versionStatus().has_value());
        // The router is put on the returned route first, so the late answer has a location to move
        // away from.
        p.router().go(route);
        emit gate.opened();
        QTRY_COMPARE(p.router().locationText(), QStringLiteral("/update-required"));
        QVERIFY(p.appStatus().versionStatus()->requiresUpdate());
    }

    void noNetworkLogsEachBackgroundTaskAndStillRoutesFromTheStoredSession() {
        AppHarness h;
        h.storeSession(QStringLiteral("me@example.com"), 3600 * 24 * 90);
        // The backend is pointed at a local address expected to refuse connections, so every
        // network step fails.
        AppProviders& p = h.build([](AppEnvironment& env) { env.deployment.backendOrigin = "http://127.0.0.1:9"; });
        // The stored session alone is enough to route to /home.
        QCOMPARE(runSequence(p), QStringLiteral("/home"));
        QTRY_VERIFY(hasEntry(p.debugLog(), QStringLiteral("[Splash] Version check skipped"), QStringLiteral("warn")));
        QTRY_VERIFY(hasEntry(p.debugLog(), QStringLiteral("[Splash] Broadcast check skipped"), QStringLiteral("warn")));
        QTRY_VERIFY(hasEntry(p.debugLog(), QStringLiteral("[Splash] App config sync skipped"), QStringLiteral("warn")));
    }

    void anUnreadableStoredSessionRoutesToSignIn() {
        AppHarness h;
        // Text that is not valid JSON, stored under the session key, so the session bootstrap
        // fails to read it.
        awaitTask(h.secureStore.write(QString::fromLatin1(AuthService::kSessionKey), QStringLiteral("{not json")));
        AppProviders& p = h.build();
        QCOMPARE(runSequence(p), QStringLiteral("/login"));
        QVERIFY(hasEntry(p.debugLog(), QStringLiteral("[Splash] Auth bootstrap error"), QStringLiteral("error")));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestStartupSequence)
#include "test_startup_sequence.moc"
