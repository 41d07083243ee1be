/*
 * Tests DriftTileRepository against a real SQLite database in a temporary directory. It covers how
 * writes fill in own ids and concepts, how writes stamp the board's updated_at, soft deletion,
 * sorted reads and the watched tile list. init gives each test a fresh database, id map, concept
 * loader, dao and repository, plus boards b1 and b2 stamped at 10. cleanup destroys them in
 * reverse. The FakeClock starts at kNow, so every stamp can be compared to kNow plus the seconds a
 * test advances. The helpers read raw rows and board stamps through db_->run, bypassing the
 * repository.
 */
#include <QtTest>

#include "data/database/app_database.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/database_exception.h"
#include "data/database/tables/boards_table.h"
#include "data/database/tables/tiles_table.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/drift_tile_repository.h"
#include "data/repositories/tovaka_id_map.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;
using test::awaitTask;

namespace {

// Tests compare board stamps, deletions and updates against this value plus whatever they advance
// the clock by.
constexpr qint64 kNow = 1705314600;  // FakeClock's start
// Kept apart from kNow so a test can tell a stored entity stamp from a clock stamp.
const Timestamp kCreated = Timestamp::fromSecondsSinceEpoch(1600000000);

// A custom-image noun with word "word <id>", created and updated at kCreated.
TileEntity makeTile(const QString& id, const QString& boardId, int sortOrder = 0) {
    return TileEntity{.id = id,
                      .boardId = boardId,
                      .wordHebrew = "word " + id,
                      .wordCategory = WordCategory::noun,
                      .imageSource = ImageSource::custom,
                      .sortOrder = sortOrder,
                      .createdAt = kCreated,
                      .updatedAt = kCreated};
}

// Null QVariant becomes nullopt; the data tables use a null QVariant to mean "absent".
std::optional<int> optInt(const QVariant& v) { return v.isNull() ? std::nullopt : std::optional<int>(v.toInt()); }
std::optional<QString> optText(const QVariant& v) {
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}

}  // namespace

class TestTileRepository : public QObject {
    Q_OBJECT
    SystemSqliteLibrary sqlite_;
    FakeClock clock_;
    MemoryAssetBundle assets_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppDatabase> db_;
    std::unique_ptr<TovakaIdMap> idMap_;
    std::unique_ptr<ConceptCatalogLoader> concepts_;
    std::unique_ptr<TileDao> dao_;
    std::unique_ptr<DriftTileRepository> repo_;

    // Stamps the board at 10, so any stamp the repository writes is easy to tell apart.
    void board(const QString& id) {
        awaitTask(db_->run<void>([id](SqlConnection& c) {
            c.execute("INSERT INTO boards (id, name, created_at, updated_at) VALUES (?, 'B', 10, 10)", {id});
        }));
    }
    qint64 boardStamp(const QString& id) {
        return awaitTask(db_->run<qint64>([id](SqlConnection& c) {
            return std::get<qint64>(c.scalar("SELECT updated_at FROM boards WHERE id = ?", {id}));
        }));
    }
    // The row as stored, deleted or not.
    std::optional<Row> row(const QString& id) {
        // Reads the stored columns directly, including rows the repository hides as deleted.
        return awaitTask(db_->run<std::optional<Row>>([id](SqlConnection& c) -> std::optional<Row> {
            auto rows = rowsOf(tilesTable(), c.query(tilesTable().selectAll() + " WHERE id = ?", {id}));
            if (rows.empty()) return std::nullopt;
            return rows.front();
        }));
    }
    qint64 tileCount() {
        return awaitTask(db_->run<qint64>(
            [](SqlConnection& c) { return std::get<qint64>(c.scalar("SELECT COUNT(*) FROM tiles")); }));
    }

private Q_SLOTS:
    void initTestCase() {
        // ARASAAC 2652, 7 and 3000 map to own ids 100, 200 and 300. The catalog below gives 100
        // the concept "eat" and 300 "drink"; 200 has no concept.
        assets_.insert(TovakaIdMap::assetKey(), R"({"2652": 100, "7": 200, "3000": 300})");
        assets_.insert(ConceptCatalog::assetKey(), R"({"schema_version": 1, "concepts": [
            {"id": "eat", "images": [{"tovaka_id": 100, "style": "realistic", "depiction": "male"}]},
            {"id": "drink", "images": [{"tovaka_id": 300, "style": "stick", "depiction": "mixed"}]}]})");
    }
    void init() {
        clock_.set(Timestamp::fromSecondsSinceEpoch(kNow));
        dir_ = std::make_unique<QTemporaryDir>();
        const QString path = dir_->path();
        // The path lambda points the database into the fresh temporary directory, so each test
        // starts from an empty file.
        db_ = std::make_unique<AppDatabase>([path] { return path; }, &sqlite_, nullptr);
        idMap_ = std::make_unique<TovakaIdMap>(assets_);
        concepts_ = std::make_unique<ConceptCatalogLoader>(assets_);
        dao_ = std::make_unique<TileDao>(db_.get(), clock_);
        repo_ = std::make_unique<DriftTileRepository>(*dao_, *idMap_, *concepts_, clock_);
        board("b1");
        board("b2");
    }
    // Users go before what they use: the repository before the dao, id map and loader, and the
    // database before its directory.
    void cleanup() {
        repo_.reset();
        dao_.reset();
        concepts_.reset();
        idMap_.reset();
        db_.reset();
        dir_.reset();
    }

    void canonicalIdsOnCreateAndUpdate_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QVariant>("arasaacId");
        QTest::addColumn<QVariant>("tovakaId");
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<QVariant>("conceptId");
        QTest::addColumn<QVariant>("expectedTovakaId");
        QTest::addColumn<QVariant>("expectedConceptId");
        const QVariant none;
        // A custom picture keeps its given ids even though ARASAAC 2652 would map to 100.
        QTest::newRow("custom picture is left alone")
            << "custom" << QVariant(2652) << QVariant(5) << "" << QVariant("mine") << QVariant(5) << QVariant("mine");
        QTest::newRow("custom picture without ids") << "custom" << QVariant(2652) << none << "" << none << none << none;
        // 2652 maps to 100, which overrides the given 999 and replaces "old" with 100's concept
        // "eat".
        QTest::newRow("mapped ARASAAC id wins, with its concept")
            << "arasaac" << QVariant(2652) << QVariant(999) << "" << QVariant("old") << QVariant(100)
            << QVariant("eat");
        // 7 maps to 200, which has no concept, so the tile's own "own" is kept.
        QTest::newRow("mapped id without concept keeps the tile's concept")
            << "arasaac" << QVariant(7) << none << "" << QVariant("own") << QVariant(200) << QVariant("own");
        // With no ids, 2652 is read from the ARASAAC path despite the query suffix, then becomes
        // 100 and "eat".
        QTest::newRow("legacy path") << "arasaac" << none << none << "pics/ARASAAC/2652.png?v=2" << none
                                     << QVariant(100) << QVariant("eat");
        // A given own id 300 with no ARASAAC id still gains its concept "drink".
        QTest::newRow("known own id gains its concept")
            << "arasaac" << none << QVariant(300) << "" << none << QVariant(300) << QVariant("drink");
        // The catalog's own pictures come with their path alone.
        QTest::newRow("own artwork path") << "arasaac" << none << none << "assets/images/tovaka/300.png" << none
                                          << QVariant(300) << QVariant("drink");
        // 301 is not in the catalog, so the path gives no id and no concept.
        QTest::newRow("own artwork path of an unknown id")
            << "arasaac" << none << none << "assets/images/tovaka/301.png" << none << none << none;
        // 1234 is not in the map and 55 has no concept, so the given own id and concept stay.
        QTest::newRow("nothing resolves: own ids stay") << "arasaac" << QVariant(1234) << QVariant(55) << ""
                                                        << QVariant("kept") << QVariant(55) << QVariant("kept");
    }
    void canonicalIdsOnCreateAndUpdate() {
        QFETCH(QString, source);
        QFETCH(QVariant, arasaacId);
        QFETCH(QVariant, tovakaId);
        QFETCH(QString, imagePath);
        QFETCH(QVariant, conceptId);
        QFETCH(QVariant, expectedTovakaId);
        QFETCH(QVariant, expectedConceptId);
        TileEntity given = makeTile("t1", "b1");
        given.imageSource = *enumFromName<ImageSource>(source);
        given.imagePath = imagePath;
        given.arasaacId = optInt(arasaacId);
        given.tovakaId = optInt(tovakaId);
        given.conceptId = optText(conceptId);
        auto check = [&] {
            const auto stored = awaitTask(repo_->getTileById("t1"));
            QVERIFY(stored);
            QCOMPARE(stored->tovakaId, optInt(expectedTovakaId));
            QCOMPARE(stored->conceptId, optText(expectedConceptId));
            // The ARASAAC id and the path are always stored as given; only the own id and the
            // concept are derived.
            QCOMPARE(stored->arasaacId, optInt(arasaacId));
            QCOMPARE(stored->imagePath, imagePath);
        };
        awaitTask(repo_->createTile(given));
        check();
        // An update from the original entity resolves the same way.
        awaitTask(db_->run<void>(
            [](SqlConnection& c) { c.execute("UPDATE tiles SET tovaka_id = NULL, concept_id = NULL"); }));
        awaitTask(repo_->updateTile(given));
        check();
    }

    void createStoresTheTileAsGivenAndStampsItsBoard() {
        awaitTask(repo_->createTile(makeTile("t1", "b1")));
        // The row keeps the entity's own stamps (kCreated); only the board takes the clock time,
        // and b2 stays at 10.
        const Row stored = *row("t1");
        QCOMPARE(stored.integer(tiles_col::createdAt), kCreated.secondsSinceEpoch());
        QCOMPARE(stored.integer(tiles_col::updatedAt), kCreated.secondsSinceEpoch());
        QCOMPARE(boardStamp("b1"), kNow);
        QCOMPARE(boardStamp("b2"), 10);
    }

    void updateSetsNowAndRevivesADeletedRow() {
        awaitTask(repo_->createTile(makeTile("t1", "b1")));
        clock_.advanceSeconds(30);
        awaitTask(repo_->deleteTile("t1"));
        QVERIFY(!awaitTask(repo_->getTileById("t1")));
        clock_.advanceSeconds(30);
        // An update of a soft-deleted row clears deletedAt and sets updatedAt to the clock (kNow +
        // 60), while createdAt stays kCreated.
        awaitTask(repo_->updateTile(makeTile("t1", "b1").copyWith({.wordHebrew = QString("changed")})));
        const auto tile = awaitTask(repo_->getTileById("t1"));
        QVERIFY(tile);
        QCOMPARE(tile->wordHebrew, QString("changed"));
        QVERIFY(!tile->deletedAt);
        QCOMPARE(tile->updatedAt.secondsSinceEpoch(), kNow + 60);
        QCOMPARE(tile->createdAt.secondsSinceEpoch(), kCreated.secondsSinceEpoch());
        QCOMPARE(boardStamp("b1"), kNow + 60);
    }

    void updateOfMissingRowStillStampsTheBoard() {
        // No row is inserted for an unknown id, yet b2 is still stamped with kNow.
        awaitTask(repo_->updateTile(makeTile("nowhere", "b2")));
        QCOMPARE(tileCount(), 0);
        QCOMPARE(boardStamp("b2"), kNow);
    }

    void refusedWriteStampsNoBoard_data() {
        QTest::addColumn<bool>("update");
        QTest::newRow("create") << false;
        QTest::newRow("update") << true;
    }
    void refusedWriteStampsNoBoard() {
        QFETCH(bool, update);
        // A 201-character word is rejected with InvalidDataException, and neither the row nor the
        // board stamp is written.
        const TileEntity tooLong = makeTile("t1", "b1").copyWith({.wordHebrew = QString(201, 'a')});
        QVERIFY_THROWS_EXCEPTION(InvalidDataException,
                                 awaitTask(update ? repo_->updateTile(tooLong) : repo_->createTile(tooLong)));
        QCOMPARE(tileCount(), 0);
        QCOMPARE(boardStamp("b1"), 10);
    }

    void deleteTile() {
        awaitTask(repo_->createTile(makeTile("t1", "b1")));
        awaitTask(db_->run<void>([](SqlConnection& c) { c.execute("UPDATE boards SET updated_at = 10"); }));

        // Deleting an unknown id leaves the board stamp at 10.
        awaitTask(repo_->deleteTile("missing"));
        QCOMPARE(boardStamp("b1"), 10);

        clock_.advanceSeconds(5);
        awaitTask(repo_->deleteTile("t1"));
        // Soft delete: the row stays, with deletedAt set to the clock.
        QCOMPARE(row("t1")->integer(tiles_col::deletedAt), kNow + 5);
        QCOMPARE(boardStamp("b1"), kNow + 5);

        // Already deleted: the row is stamped again, the board is not.
        awaitTask(db_->run<void>([](SqlConnection& c) { c.execute("UPDATE boards SET updated_at = 10"); }));
        clock_.advanceSeconds(5);
        awaitTask(repo_->deleteTile("t1"));
        // Deleting again moves both deletedAt and updatedAt to kNow + 10, but the board keeps 10.
        QCOMPARE(row("t1")->integer(tiles_col::deletedAt), kNow + 10);
        QCOMPARE(row("t1")->integer(tiles_col::updatedAt), kNow + 10);
        QCOMPARE(boardStamp("b1"), 10);
    }

    void readsGoThroughTheMapper() {
        // A board with no tiles gives -1. After all its tiles are deleted it gives -1 again,
        // because deleted rows are not counted.
        QCOMPARE(awaitTask(repo_->getMaxSortOrder("b1")), -1);
        awaitTask(repo_->createTile(makeTile("c", "b1", 2)));
        awaitTask(repo_->createTile(makeTile("a", "b1", 0)));
        awaitTask(repo_->createTile(makeTile("b", "b1", 1)));
        awaitTask(repo_->createTile(makeTile("x", "b2", 9)));
        QStringList ids;
        // Inserted as c, a, b but returned ordered by sortOrder; the tile on b2 is left out.
        for (const auto& t : awaitTask(repo_->getTilesForBoard("b1"))) ids << t->id;
        QCOMPARE(ids, (QStringList{"a", "b", "c"}));
        QCOMPARE(awaitTask(repo_->getMaxSortOrder("b1")), 2);
        awaitTask(repo_->deleteTile("c"));
        awaitTask(repo_->deleteTile("b"));
        awaitTask(repo_->deleteTile("a"));
        QCOMPARE(awaitTask(repo_->getMaxSortOrder("b1")), -1);
    }

    void distinctMediaPassThrough() {
        awaitTask(repo_->createTile(makeTile("t1", "b1")
                                        .copyWith({.imagePath = QString("mine.png"),
                                                   .soundSource = SoundSource::recorded,
                                                   .soundPath = QString("me.wav")})));
        // Only the custom image path comes back, and the recorded sound is paired with its tile's
        // word, "word t1".
        QCOMPARE(awaitTask(repo_->getDistinctCustomImages()), QStringList{"mine.png"});
        const auto sounds = awaitTask(repo_->getDistinctRecordedAudio());
        QCOMPARE(sounds.size(), size_t(1));
        QCOMPARE(sounds[0], (RecordedSoundItem{.path = "me.wav", .words = "word t1"}));
    }

    void watchKeepsUnchangedTilesAndDropsEqualLists() {
        for (int i = 0; i < 3; ++i) awaitTask(repo_->createTile(makeTile(QString("t%1").arg(i), "b1", i)));
        QList<TileList> lists;
        // The first delivery is the current list. QTRY_COMPARE keeps processing events until it
        // arrives.
        auto sub = repo_->watchTilesForBoard("b1").subscribe([&](const TileList& l) { lists << l; });
        QTRY_COMPARE(lists.size(), 1);
        const TileList first = lists.last();
        QCOMPARE(first.size(), size_t(3));

        awaitTask(repo_->updateTile(first[1]->copyWith({.wordHebrew = QString("new")})));
        QTRY_COMPARE(lists.size(), 2);
        const TileList second = lists.last();
        QCOMPARE(second.size(), size_t(3));
        // Tiles that did not change are the same shared objects as before; only the edited tile is
        // a new object.
        QCOMPARE(second[0].get(), first[0].get());
        QCOMPARE(second[2].get(), first[2].get());
        QVERIFY(second[1].get() != first[1].get());
        QCOMPARE(second[1]->wordHebrew, QString("new"));

        // A tiles change that leaves this board's list equal is not passed on; the next real change is.
        awaitTask(repo_->createTile(makeTile("other", "b2")));
        awaitTask(repo_->deleteTile("t0"));
        QTRY_COMPARE(lists.size(), 3);
        QCOMPARE(lists.last().size(), size_t(2));
        // The two remaining tiles are still the very objects from the second list.
        QCOMPARE(lists.last()[0].get(), second[1].get());
        QCOMPARE(lists.last()[1].get(), second[2].get());
    }
};

QTEST_GUILESS_MAIN(TestTileRepository)
#include "test_tile_repository.moc"
