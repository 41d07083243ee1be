/*
 * Tests the repair pass that fills in each tile's tovaka_id. A Fixture wires a board database,
 * in-memory preferences, an asset bundle holding an ARASAAC-to-own-id map and a word catalogue, a
 * debug log, and the backfill under test. Each test inserts tiles, awaits run(), then checks the
 * tovaka_id, the log line with its counts, and whether the version preference was stored. The
 * cases show a mapped ARASAAC id winning over the image path and over an unknown own id, and a
 * known own id winning over the catalogue. Failed runs leave the rows and the preference
 * unchanged, so a later launch tries again.
 */
#include <QTest>
#include <nlohmann/json.hpp>

#include "data/database/tables/tiles_table.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/debug_log_service.h"
#include "data/services/tovaka_id_backfill.h"
#include "support/await_task.h"
#include "support/board_fixture.h"
#include "support/memory_asset_bundle.h"
#include "support/memory_preferences.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardFixture;

// Lets QTest data columns and QFETCH carry std::optional<qint64>.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Preference the backfill writes once a run completes; tests expect it to hold 2, matching the v2
// tag in the log, and expect it to be absent after any failure.
const QString kKey = QStringLiteral("tovaka_id_repair_version");
// Catalogue asset path; Fixture fills it with kWords, and tests remove or replace it.
const QString kCatalog = QStringLiteral("assets/data/words.json");

// ARASAAC 2517 -> 100, 3000 -> 200, 4000 -> 300: the known own ids are 100, 200 and 300.
const QByteArray kIdMap = R"({"2517": 100, "3000": 200, "4000": 300})";

// Each entry feeds one lookup rule. "בית" has two ids, so it is ambiguous. The space-padded " חתול
// " must match a trimmed tile word, and the verb entry gets its own id. For "ריק", only 700 is an
// integer id, so 1.5 and "9" are ignored. "אחד" repeats 800, which counts as one id. The string
// entry and the numeric word are skipped without failing the run.
const QByteArray kWords = R"([
    {"word_hebrew": "כלב", "word_category": "noun", "tovaka_id": 300},
    {"word_hebrew": "בית", "word_category": "noun", "tovaka_id": 400},
    {"word_hebrew": "בית", "word_category": "noun", "tovaka_id": 401},
    {"word_hebrew": " חתול ", "word_category": "noun", "tovaka_id": 500},
    {"word_hebrew": "חתול", "word_category": "verb", "tovaka_id": 600},
    {"word_hebrew": "ריק", "word_category": "noun", "tovaka_id": 1.5},
    {"word_hebrew": "ריק", "word_category": "noun", "tovaka_id": "9"},
    {"word_hebrew": "ריק", "word_category": "noun", "tovaka_id": 700},
    {"word_hebrew": "אחד", "word_category": "noun", "tovaka_id": 800},
    {"word_hebrew": "אחד", "word_category": "noun", "tovaka_id": 800},
    "not an entry",
    {"word_hebrew": 5, "word_category": "noun", "tovaka_id": 900}
])";

// An empty optional becomes SQL NULL, so tiles can start with no arasaac_id or tovaka_id.
SqlValue optionalValue(const std::optional<qint64>& v) { return v ? SqlValue(*v) : SqlValue(nullptr); }

// Declaration order matters: idMap and repair are built from the board, prefs, assets and log
// declared above them. The log clock is pinned to BoardFixture::kNow.
struct Fixture {
    BoardFixture board;
    MemoryPreferences prefs;
    MemoryAssetBundle assets;
    DebugLogService log{[] { return Timestamp::fromSecondsSinceEpoch(BoardFixture::kNow); }};
    TovakaIdMap idMap{assets};
    TovakaIdBackfill repair{&board.db(), prefs, assets, idMap, &log};

    // Both assets exist before any run; tests that need a missing or broken asset change them
    // afterwards.
    Fixture() {
        assets.insert(TovakaIdMap::assetKey(), kIdMap);
        assets.insert(kCatalog, kWords);
    }

    // Inserts a plain tile, then sets the five inputs the backfill reads with one UPDATE keyed by
    // id.
    void addTile(const QString& id, const QString& word, const QString& category, const QString& source,
                 std::optional<qint64> arasaacId, const QString& imagePath, std::optional<qint64> tovakaId) {
        board.insertTile(QStringLiteral("board"), id, word);
        board.execute(R"(UPDATE "tiles" SET "word_category" = ?, "image_source" = ?, "arasaac_id" = ?,
                         "image_path" = ?, "tovaka_id" = ? WHERE "id" = ?)",
                      {category, source, optionalValue(arasaacId), imagePath, optionalValue(tovakaId), id});
    }
    // The placeholder word and category are not in kWords, so these tiles resolve only through the
    // ARASAAC id.
    void addArasaacTile(const QString& id, std::optional<qint64> arasaacId, std::optional<qint64> tovakaId) {
        addTile(id, QStringLiteral("מילה"), QStringLiteral("noun"), QStringLiteral("arasaac"), arasaacId, QString(),
                tovakaId);
    }

    std::optional<qint64> tovakaIdOf(const QString& tileId) {
        return board.tileRow(tileId)->optInteger(tiles_col::tovakaId);
    }
    // prepend reverses the order entries() returns; each line is the level, a space, then the
    // message.
    QStringList messages() {
        QStringList out;
        for (const DebugLogEntry& e : log.entries()) out.prepend(QStringLiteral("%1 %2").arg(e.level, e.message));
        return out;
    }
};

}  // namespace

class TestTovakaIdBackfill : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Own ids 100, 200 and 300 are the known ones from kIdMap, while 999 and 5 are unknown; counts
    // is the expected start of the log line.
    void repairOfOneTile_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("category");
        QTest::addColumn<std::optional<qint64>>("arasaacId");
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<std::optional<qint64>>("tovakaId");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::addColumn<QString>("counts");
        using O = std::optional<qint64>;
        const QString none;
        QTest::newRow("mapped ARASAAC id beats a stale own id")
            << "כלב"
            << "noun" << O(2517) << none << O(999) << O(100) << "updated=1 unresolved=0";
        QTest::newRow("mapped ARASAAC id beats the path")
            << "כלב"
            << "noun" << O(2517) << "assets/images/arasaac/3000.png" << O() << O(100) << "updated=1 unresolved=0";
        // Id 1 is not in the map, so the 3000 in the file name is used and maps to 200.
        QTest::newRow("unmapped ARASAAC id falls to the legacy path")
            << "x"
            << "noun" << O(1) << "assets/images/arasaac/3000.png" << O() << O(200) << "updated=1 unresolved=0";
        // The path must match regardless of letter case and with the query dropped, so 4000 maps
        // to 300 and replaces the unknown 5.
        QTest::newRow("legacy path in other case with a query")
            << "x"
            << "noun" << O() << "media/ARASAAC/4000.PNG?v=2" << O(5) << O(300) << "updated=1 unresolved=0";
        // 300 is a known own id, so it stays although the noun "חתול" gives 500; nothing is
        // written, so updated=0.
        QTest::newRow("known own id kept though the word points elsewhere")
            << "חתול"
            << "noun" << O() << none << O(300) << O(300) << "updated=0 unresolved=0";
        QTest::newRow("unknown own id: the word's single id, trimmed")
            << "  חתול"
            << "noun" << O() << none << O(999) << O(500) << "updated=1 unresolved=0";
        QTest::newRow("word index keyed by category too")
            << "חתול"
            << "verb" << O() << none << O() << O(600) << "updated=1 unresolved=0";
        QTest::newRow("same own id twice counts once")
            << "אחד"
            << "noun" << O() << none << O() << O(800) << "updated=1 unresolved=0";
        QTest::newRow("entries without an integer id take no part")
            << "ריק"
            << "noun" << O() << none << O() << O(700) << "updated=1 unresolved=0";
        // 400 and 401 both match, so no choice is made: 999 stays and the tile counts as
        // unresolved.
        QTest::newRow("two own ids for the word: unresolved")
            << "בית"
            << "noun" << O() << none << O(999) << O(999) << "updated=0 unresolved=1";
        QTest::newRow("word not in the catalogue: unresolved")
            << "אין"
            << "noun" << O() << none << O() << O() << "updated=0 unresolved=1";
        // 2517 maps to 100, which is already stored, so no write happens and updated stays 0.
        QTest::newRow("new id equals the current one")
            << "x"
            << "noun" << O(2517) << none << O(100) << O(100) << "updated=0 unresolved=0";
    }
    // Every column other than tovaka_id is compared before and after. Even with an unresolved
    // tile, the run logs one line with scanned=1 and stores version 2.
    void repairOfOneTile() {
        QFETCH(QString, word);
        QFETCH(QString, category);
        QFETCH(std::optional<qint64>, arasaacId);
        QFETCH(QString, imagePath);
        QFETCH(std::optional<qint64>, tovakaId);
        QFETCH(std::optional<qint64>, expected);
        QFETCH(QString, counts);
        Fixture f;
        f.addTile("t", word, category, "arasaac", arasaacId, imagePath, tovakaId);
        const Row before = *f.board.tileRow("t");

        awaitTask(f.repair.run());

        const Row after = *f.board.tileRow("t");
        QCOMPARE(after.optInteger(tiles_col::tovakaId), expected);
        // Nothing else of the row changes, updated_at included.
        for (int i = 0; i < tiles_col::count; ++i) {
            if (i != tiles_col::tovakaId) QVERIFY2(after.at(i) == before.at(i), tilesTable().column(i).name.c_str());
        }
        QCOMPARE(f.messages(), QStringList{QStringLiteral("info [TovakaIdBackfill:v2] %1 scanned=1").arg(counts)});
        QCOMPARE(f.prefs.getInt(kKey), std::optional<qint64>(2));
    }

    // The upload tile is skipped even though its ARASAAC id maps, and is left out of scanned. The
    // soft-deleted ARASAAC tile is still repaired.
    void onlyArasaacTilesAreRead_andDeletedOnesToo() {
        Fixture f;
        f.addTile("upload", "כלב", "noun", "upload", 2517, QString(), std::nullopt);
        f.addTile("deleted", "כלב", "noun", "arasaac", 2517, QString(), std::nullopt);
        f.board.execute(R"(UPDATE "tiles" SET "deleted_at" = 5 WHERE "id" = 'deleted')");

        awaitTask(f.repair.run());

        QCOMPARE(f.tovakaIdOf("upload"), std::optional<qint64>());
        QCOMPARE(f.tovakaIdOf("deleted"), std::optional<qint64>(100));
        QVERIFY(f.messages().last().endsWith(QStringLiteral("updated=1 unresolved=0 scanned=1")));
    }

    // A second backfill shares the stored preference but gets a fresh map over an empty bundle.
    // With tovaka_id cleared, it must stop on the preference alone: no catalogue read, no map
    // read, no new log entry, and the NULL stays.
    void secondLaunchReadsOnlyThePreference() {
        Fixture f;
        f.addArasaacTile("t", 2517, std::nullopt);
        awaitTask(f.repair.run());
        f.board.execute(R"(UPDATE "tiles" SET "tovaka_id" = NULL)");
        const int catalogReads = f.assets.readCount(kCatalog);

        MemoryAssetBundle nextAssets;  // a fresh map would read its asset from here
        TovakaIdMap nextMap(nextAssets);
        TovakaIdBackfill nextLaunch(&f.board.db(), f.prefs, f.assets, nextMap, &f.log);
        awaitTask(nextLaunch.run());

        QCOMPARE(f.tovakaIdOf("t"), std::optional<qint64>());
        QCOMPARE(f.assets.readCount(kCatalog), catalogReads);
        QCOMPARE(nextAssets.readCount(TovakaIdMap::assetKey()), 0);
        QCOMPARE(f.log.entries().size(), 1);
    }

    // A missing map is not thrown as an error; the run only warns. It leaves the stale 999 in
    // place and does not set the preference, so the repair stays pending.
    void missingIdMapWarnsAndStaysPending() {
        Fixture f;
        f.assets.remove(TovakaIdMap::assetKey());
        f.addArasaacTile("t", 2517, 999);

        awaitTask(f.repair.run());

        QCOMPARE(f.messages(), QStringList{QStringLiteral("warn [TovakaIdBackfill:v2] id map unavailable")});
        QVERIFY(!f.prefs.contains(kKey));
        QCOMPARE(f.tovakaIdOf("t"), std::optional<qint64>(999));
    }

    void unreadableCatalogFailsTheRun_data() {
        QTest::addColumn<QByteArray>("catalog");  // empty: no asset
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("[{");
        QTest::newRow("not an array") << QByteArray(R"({"word_hebrew":"כלב"})");
    }
    // A missing, malformed or non-array catalogue must make the task throw, before any tile is
    // written or the preference is set.
    void unreadableCatalogFailsTheRun() {
        QFETCH(QByteArray, catalog);
        Fixture f;
        if (catalog.isEmpty())
            f.assets.remove(kCatalog);
        else
            f.assets.insert(kCatalog, catalog);
        f.addArasaacTile("t", 2517, std::nullopt);

        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(f.repair.run()));

        QCOMPARE(f.tovakaIdOf("t"), std::optional<qint64>());
        QVERIFY(!f.prefs.contains(kKey));
    }

    // A trigger aborts the update of t30 partway through 60 tiles. The updates must land together
    // or not at all, so no row keeps a value. After the trigger is dropped, a rerun writes all 60
    // and stores version 2.
    void errorHalfwayChangesNoRowAndNextLaunchStartsAgain() {
        Fixture f;
        constexpr int kTiles = 60;
        for (int i = 0; i < kTiles; ++i) f.addArasaacTile(QStringLiteral("t%1").arg(i), 2517, std::nullopt);
        f.board.execute(R"(CREATE TRIGGER refuse_t30 BEFORE UPDATE OF "tovaka_id" ON "tiles"
                           WHEN NEW."id" = 't30' BEGIN SELECT RAISE(ABORT, 'refused'); END)");

        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(f.repair.run()));

        QCOMPARE(f.board.count(R"(SELECT COUNT(*) FROM "tiles" WHERE "tovaka_id" IS NOT NULL)"), 0);
        QVERIFY(!f.prefs.contains(kKey));

        f.board.execute(R"(DROP TRIGGER refuse_t30)");
        awaitTask(f.repair.run());
        QCOMPARE(f.board.count(R"(SELECT COUNT(*) FROM "tiles" WHERE "tovaka_id" = 100)"), kTiles);
        QVERIFY(f.messages().last().endsWith(QStringLiteral("updated=60 unresolved=0 scanned=60")));
        QCOMPARE(f.prefs.getInt(kKey), std::optional<qint64>(2));
    }
};

// Runs the tests without a GUI application; the moc include supplies the meta-object code for the
// Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestTovakaIdBackfill)
#include "test_tovaka_id_backfill.moc"
