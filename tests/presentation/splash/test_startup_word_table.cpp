/*
 * Checks that the start-up sequence builds the word table and repairs pictogram ids against a real
 * database, with every other start-up operation answered at once by a fake. Each test builds a
 * Fixture that holds one database, one preference store and one asset bundle for its whole life.
 * runStart builds a fresh Start and StartupSequence over them and awaits the chosen route, so a
 * later run sees what an earlier one wrote. After that, the tests compare the recorded operation
 * names, the word-row count, the stored version preferences, the tile's own id, the error-level
 * log messages and the analytics counts.
 */
#include <QTest>

#include "data/database/tables/tiles_table.h"
#include "data/providers/app_status_state.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/analytics_service.h"
#include "data/services/auth_session.h"
#include "data/services/debug_log_service.h"
#include "data/services/tovaka_id_backfill.h"
#include "data/services/word_database_seeder.h"
#include "presentation/navigation/app_router.h"
#include "presentation/splash/startup_sequence.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/board_fixture.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_asset_bundle.h"
#include "support/memory_preferences.h"

// The start-up sequence's first step over the real word-table seeder and pictogram id repair on a real
// database; every other operation is a fake that answers at once.

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardFixture;
using tovaka::test::RecordingAnalytics;

namespace {

// Tests overwrite the asset at this key to change what the seeder reads.
const QString kWordsAsset = QStringLiteral("assets/data/words.json");

// An already finished task, for the fake operations that must return a Task<void>.
QCoro::Task<void> done() { co_return; }

template <typename T>
QCoro::Task<T> answer(T value) {
    co_return value;
}

// One start of the program: a new seeder and repair over the same database, preferences and assets.
struct Start {
    WordDatabaseSeeder seeder;
    // Members are built in declaration order, so idMap exists before repair, which takes it in its
    // initialiser.
    TovakaIdMap idMap;
    TovakaIdBackfill repair;

    Start(BoardFixture& board, MemoryPreferences& prefs, MemoryAssetBundle& assets, FakeUuidGenerator& uuids,
          DebugLogService& log)
        : seeder(&board.db(), prefs, assets, board.clock(), uuids),
          idMap(assets),
          repair(&board.db(), prefs, assets, idMap, &log) {}

    // The word-table operations are the real ones; each operation the sequence calls is noted in `calls`.
    StartupOperations operations(QStringList& calls) {
        StartupOperations ops;
        // The lambdas capture this and calls by reference. Start and the list must stay alive
        // until the awaited run ends, which runStart ensures.
        ops.isWordTableEmpty = [this, &calls] {
            calls << QStringLiteral("isWordTableEmpty");
            return seeder.isEmpty();
        };
        ops.seedWords = [this, &calls] {
            calls << QStringLiteral("seedWords");
            return seeder.seedIfEmpty();
        };
        ops.repairPictogramIds = [this, &calls] {
            calls << QStringLiteral("repairPictogramIds");
            return repair.run();
        };
        ops.seedKeyboard = [&calls] {
            calls << QStringLiteral("seedKeyboard");
            return done();
        };
        ops.allBoards = [] { return answer(std::vector<std::shared_ptr<const BoardEntity>>{}); };
        ops.deleteBoard = [](QString) { return done(); };
        ops.loadHomeSections = [] { return done(); };
        ops.packageInfo = [] { return std::pair<QString, QString>(QStringLiteral("1.2.3"), QString()); };
        ops.bootstrapSession = [] { return done(); };
        // No session is known. Every test expects the sequence to end on /login.
        ops.sessionKnown = [] { return false; };
        ops.currentSession = [] { return std::optional<AuthSession>(); };
        ops.refreshImagePacks = [] { return done(); };
        ops.checkVersion = [](QString, QString) { return answer(AppVersionStatus{}); };
        ops.fetchBroadcast = [] { return answer(BroadcastMessage{}); };
        ops.syncAppConfig = [] { return answer(true); };
        ops.invalidateWordCaches = [] {};
        ops.purgeInspectData = [] { return done(); };
        ops.speechWarmUp = [] { return done(); };
        ops.syncAll = [] { return done(); };
        ops.loadPatients = [] {};
        ops.currentSettings = [] { return std::optional<UserSettings>(); };
        ops.getSettings = [] { return answer(UserSettings{}); };
        ops.getBoardById = [](QString) { return answer(std::shared_ptr<const BoardEntity>()); };
        return ops;
    }
};

struct Fixture {
    BoardFixture board;
    MemoryPreferences prefs;
    MemoryAssetBundle assets;
    FakeUuidGenerator uuids;
    // The log's clock is pinned to BoardFixture::kNow, so entry times do not follow the wall
    // clock.
    DebugLogService log{[] { return Timestamp::fromSecondsSinceEpoch(BoardFixture::kNow); }};
    RecordingAnalytics analyticsClient;
    AnalyticsReadyFlag analyticsReady;
    AnalyticsService analytics{analyticsClient, analyticsReady};
    AppStatusState status;
    StartupState startup;
    AppRouter router{startup};
    QStringList calls;

    Fixture() {
        // Analytics is ready before any run. The tests count app_first_launch on the recording
        // client.
        analyticsReady.markReady();
        // The map links pictogram 2517 to own id 100. The tile below gets arasaac_id 2517, so a
        // successful repair gives it tovaka id 100.
        assets.insert(TovakaIdMap::assetKey(), R"({"2517": 100})");
        // Two words, and only the first has an own id. A successful seed leaves exactly 2 rows in
        // word_entries.
        assets.insert(kWordsAsset, R"([{"word_hebrew": "כלב", "word_category": "noun", "tovaka_id": 100},
                                       {"word_hebrew": "חתול", "word_category": "noun"}])");
        // A tile from before the own ids: repaired by the step.
        board.insertTile(QStringLiteral("board"), QStringLiteral("tile"), QStringLiteral("כלב"));
        // There is no WHERE clause, so this sets every tile's arasaac_id; the fixture holds only
        // the one tile.
        board.execute(R"(UPDATE "tiles" SET "arasaac_id" = 2517)");
    }

    // Runs the whole sequence once; gives the route it chose.
    QString runStart() {
        // Cleared per run, so the list shows only the latest start's calls.
        calls.clear();
        // A new Start stands for a fresh program start. The preferences and database carry over,
        // so a second run sees the first run's version keys.
        Start start(board, prefs, assets, uuids, log);
        auto sequence =
            std::make_shared<StartupSequence>(start.operations(calls), log, analytics, prefs, status, startup, router);
        // Blocks until the sequence's run task finishes and returns the route it chose.
        return awaitTask(StartupSequence::run(sequence));
    }
    qint64 wordRows() { return board.count(R"(SELECT COUNT(*) FROM "word_entries")"); }
    // Reads the tovaka id column of the fixture's tile. The result is empty while no id has been
    // written.
    std::optional<qint64> tileOwnId() { return board.tileRow(QStringLiteral("tile"))->optInteger(tiles_col::tovakaId); }
    QStringList errors() {
        QStringList out;
        for (const DebugLogEntry& e : log.entries()) {
            // Only error-level entries are kept, by message; other levels are ignored.
            if (e.level == QLatin1String("error")) out << e.message;
        }
        return out;
    }
};

}  // namespace

class TestStartupWordTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartSeedsThenRepairs() {
        Fixture f;
        QCOMPARE(f.runStart(), QStringLiteral("/login"));
        // The emptiness check comes first, then seeding, then the repair, and the keyboard step
        // last.
        QCOMPARE(f.calls, (QStringList{"isWordTableEmpty", "seedWords", "repairPictogramIds", "seedKeyboard"}));
        QCOMPARE(f.wordRows(), 2);
        QCOMPARE(f.prefs.getInt("words_db_version"), std::optional<qint64>(7));
        QCOMPARE(f.tileOwnId(), std::optional<qint64>(100));
        QCOMPARE(f.prefs.getInt("tovaka_id_repair_version"), std::optional<qint64>(2));
        QVERIFY(f.errors().isEmpty());
        QCOMPARE(f.analyticsClient.count(QStringLiteral("app_first_launch")), 1);
    }

    void secondStartDoesNotReseed() {
        Fixture f;
        f.runStart();
        f.runStart();
        // The fake counts ids drawn. Two words take two ids on the first start, and the second
        // start draws none because the table is no longer empty.
        QCOMPARE(f.uuids.count(), quint64(2));  // row ids were drawn once
        QCOMPARE(f.wordRows(), 2);
        QVERIFY(f.errors().isEmpty());
        QCOMPARE(f.analyticsClient.count(QStringLiteral("app_first_launch")), 1);
    }

    void failedSeedingWritesNothingAndSkipsTheRepair() {
        Fixture f;
        // A real own id with a fraction fails the seeder; the repair alone would just skip that entry.
        f.assets.insert(kWordsAsset, R"([{"word_hebrew": "כלב", "word_category": "noun", "tovaka_id": 100},
                                         {"word_hebrew": "חתול", "word_category": "noun", "tovaka_id": 2.5}])");

        // The 2.5 fails the whole seed, so the first word is not kept either. This is why wordRows
        // is 0.
        QCOMPARE(f.runStart(), QStringLiteral("/login"));

        // The repair is skipped for this start, and the sequence goes on with its next step.
        QCOMPARE(f.calls, (QStringList{"isWordTableEmpty", "seedWords", "seedKeyboard"}));
        QVERIFY(f.startup.completed());
        // No partial rows remain from the valid first entry.
        QCOMPARE(f.wordRows(), 0);
        QVERIFY(!f.prefs.contains("words_db_version"));
        QCOMPARE(f.tileOwnId(), std::optional<qint64>());
        QVERIFY(!f.prefs.contains("tovaka_id_repair_version"));
        const QStringList errors = f.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("[Splash] Word seed error: ")), qPrintable(errors[0]));
    }

    void failedRepairIsLoggedAndLeftPending() {
        Fixture f;
        // The trigger aborts every update of tovaka_id on tiles. The repair's write fails, while
        // seeding word_entries is untouched.
        f.board.execute(R"(CREATE TRIGGER refuse BEFORE UPDATE OF "tovaka_id" ON "tiles"
                           BEGIN SELECT RAISE(ABORT, 'refused'); END)");

        QCOMPARE(f.runStart(), QStringLiteral("/login"));

        QCOMPARE(f.calls, (QStringList{"isWordTableEmpty", "seedWords", "repairPictogramIds", "seedKeyboard"}));
        QVERIFY(f.startup.completed());
        QCOMPARE(f.wordRows(), 2);
        // No repair version is stored, so the repair stays due for a later start.
        QVERIFY(!f.prefs.contains("tovaka_id_repair_version"));
        const QStringList errors = f.errors();
        QCOMPARE(errors.size(), 1);
        // A repair failure is logged with the same prefix as a seeding failure.
        QVERIFY2(errors[0].startsWith(QStringLiteral("[Splash] Word seed error: ")), qPrintable(errors[0]));
    }
};

// Runs the tests under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestStartupWordTable)
#include "test_startup_word_table.moc"
