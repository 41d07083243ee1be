/*
 * Runs the catalogue startup step over a database, preferences and assets that persist across
 * simulated starts. Each start builds a new word seeder, id map and id repair; seeding runs first
 * and the repair after it, and a failure is logged as an error. The fixture maps ARASAAC id 2517
 * to own id 100, offers two catalogue words, and holds one tile that has only an ARASAAC id. That
 * lets the tests see both the seeded rows and the repaired tile.
 */
#include <QTest>

#include "core/util/tovaka_id_map.h"
#include "data/database/tables/tiles_table.h"
#include "data/database/tables/word_entries_table.h"
#include "data/services/catalog_startup_step.h"
#include "data/services/debug_log_service.h"
#include "data/services/tovaka_id_backfill.h"
#include "data/services/word_database_seeder.h"
#include "support/await_task.h"
#include "support/board_fixture.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_asset_bundle.h"
#include "support/memory_preferences.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardFixture;

namespace {

const QString kWordsAsset = QStringLiteral("assets/data/words.json");

// One start of the program: a new seeder and repair over the same database, preferences and assets.
struct Start {
    // Members are built in declaration order: the repair takes idMap, and the step takes the
    // seeder and the repair, so those must stay declared above them.
    WordDatabaseSeeder seeder;
    TovakaIdMap idMap;
    TovakaIdBackfill repair;
    CatalogStartupStep step;

    Start(BoardFixture& board, MemoryPreferences& prefs, MemoryAssetBundle& assets, FakeUuidGenerator& uuids,
          DebugLogService& log)
        : seeder(&board.db(), prefs, assets, board.clock(), uuids),
          idMap(assets),
          repair(&board.db(), prefs, assets, idMap, &log),
          step(seeder, repair, &log) {}
};

struct Fixture {
    BoardFixture board;
    MemoryPreferences prefs;
    MemoryAssetBundle assets;
    FakeUuidGenerator uuids;
    // Log timestamps come from the fixture's fixed time.
    DebugLogService log{[] { return Timestamp::fromSecondsSinceEpoch(BoardFixture::kNow); }};

    Fixture() {
        assets.insert(TovakaIdMap::assetKey(), R"({"2517": 100})");
        assets.insert(kWordsAsset, R"([{"word_hebrew": "כלב", "word_category": "noun", "tovaka_id": 100},
                                       {"word_hebrew": "חתול", "word_category": "noun"}])");
        // A tile from before the own ids: repaired by the step.
        board.insertTile(QStringLiteral("board"), QStringLiteral("tile"), QStringLiteral("כלב"));
        board.execute(R"(UPDATE "tiles" SET "arasaac_id" = 2517)");
    }

    bool runStart() {
        Start start(board, prefs, assets, uuids, log);
        return awaitTask(start.step.run());
    }
    qint64 wordRows() { return board.count(R"(SELECT COUNT(*) FROM "word_entries")"); }
    // The tile's own id column, which stays empty until the repair fills it.
    std::optional<qint64> tileOwnId() { return board.tileRow(QStringLiteral("tile"))->optInteger(tiles_col::tovakaId); }
    // Collects the messages of error-level entries only.
    QStringList errors() {
        QStringList out;
        for (const DebugLogEntry& e : log.entries()) {
            if (e.level == QLatin1String("error")) out << e.message;
        }
        return out;
    }
};

}  // namespace

class TestCatalogStartupStep : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Seeding writes both words and records seed version 7. The repair then gives the tile own id
    // 100 and records repair version 2, and nothing is logged as an error.
    void firstStartSeedsThenRepairs() {
        Fixture f;
        QVERIFY(f.runStart());
        QCOMPARE(f.wordRows(), 2);
        QCOMPARE(f.prefs.getInt("words_db_version"), std::optional<qint64>(7));
        QCOMPARE(f.tileOwnId(), std::optional<qint64>(100));
        QCOMPARE(f.prefs.getInt("tovaka_id_repair_version"), std::optional<qint64>(2));
        QVERIFY(f.errors().isEmpty());
    }

    // The second start draws no new row ids and adds no rows, so the recorded seed version
    // prevents a second seeding.
    void secondStartDoesNotReseed() {
        Fixture f;
        QVERIFY(f.runStart());
        QVERIFY(f.runStart());
        QCOMPARE(f.uuids.count(), quint64(2));  // row ids were drawn once
        QCOMPARE(f.wordRows(), 2);
    }

    // A non-integer own id fails the seeder. No rows are kept, no version is recorded, the tile is
    // not repaired, the repair records no version, and a single error with the Splash prefix is
    // logged.
    void failedSeedingWritesNothingAndSkipsTheRepair() {
        Fixture f;
        // A real own id with a fraction fails the seeder; the repair alone would just skip that entry.
        f.assets.insert(kWordsAsset, R"([{"word_hebrew": "כלב", "word_category": "noun", "tovaka_id": 100},
                                         {"word_hebrew": "חתול", "word_category": "noun", "tovaka_id": 2.5}])");

        QVERIFY(!f.runStart());

        QCOMPARE(f.wordRows(), 0);
        QVERIFY(!f.prefs.contains("words_db_version"));
        QCOMPARE(f.tileOwnId(), std::optional<qint64>());
        QVERIFY(!f.prefs.contains("tovaka_id_repair_version"));
        const QStringList errors = f.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("[Splash] Word seed error: ")), qPrintable(errors[0]));
    }

    // The trigger refuses any update of tovaka_id on tiles. Seeding still completes, but the
    // repair version stays unset, so the repair is attempted again on the next start, and the
    // failure is logged under the same prefix.
    void failedRepairIsLoggedAndLeftPending() {
        Fixture f;
        f.board.execute(R"(CREATE TRIGGER refuse BEFORE UPDATE OF "tovaka_id" ON "tiles"
                           BEGIN SELECT RAISE(ABORT, 'refused'); END)");

        QVERIFY(!f.runStart());

        QCOMPARE(f.wordRows(), 2);
        QVERIFY(!f.prefs.contains("tovaka_id_repair_version"));
        QCOMPARE(f.errors().size(), 1);
        QVERIFY(f.errors()[0].startsWith(QStringLiteral("[Splash] Word seed error: ")));
    }
};

QTEST_GUILESS_MAIN(TestCatalogStartupStep)
#include "test_catalog_startup_step.moc"
