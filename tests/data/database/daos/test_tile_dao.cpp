/*
 * Tests TileDao against a real SQLite database that is created in a fresh temporary directory for
 * each test function. init builds the database and the DAO, and cleanup tears them down. Tests
 * seed tiles through the DAO's insertTile and seed boards with raw SQL. They read results back
 * either through DAO queries or through raw selects that skip the DAO's filtering, so the checks
 * see exactly what was stored. A FakeClock set to a fixed instant makes the timestamps written by
 * soft delete and board touch exact. Data-driven cases cover column validation, maximum sort
 * order, board touching and literal, case-insensitive word search.
 */
#include <QtTest>

#include "data/database/app_database.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/database_exception.h"
#include "data/database/tables/boards_table.h"
#include "data/database/tables/tiles_table.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"
#include "support/fake_clock.h"

using namespace tovaka;
using test::awaitTask;

namespace {

// Builds a tile with just the columns an insert demands; the writeCheck cases show that dropping
// word_category, created_at or updated_at is refused. Every other column is left to the table's
// defaults. Both timestamps are 1000, so tests that care about updated_at overwrite it.
RowValues requiredTile(const QString& id, const QString& boardId, const QString& word = "word") {
    RowValues v(tilesTable());
    v.set("id", id).set("board_id", boardId).set("word_hebrew", word).set("word_category", "noun");
    v.set("created_at", qint64(1000)).set("updated_at", qint64(1000));
    return v;
}

// Keeps the rows' order, so ordering assertions can compare directly against a QStringList.
QStringList idsOf(const std::vector<Row>& rows) {
    QStringList ids;
    for (const Row& r : rows) ids << r.text(tiles_col::id);
    return ids;
}

}  // namespace

class TestTileDao : public QObject {
    Q_OBJECT
    SystemSqliteLibrary sqlite_;
    FakeClock clock_;
    // Held through unique_ptr so init and cleanup can rebuild the directory, database and DAO for
    // every test function, and each test starts with an empty database.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppDatabase> db_;
    std::unique_ptr<TileDao> dao_;

    // awaitTask blocks until the insert finishes and lets DAO exceptions escape, which the
    // QVERIFY_THROWS_EXCEPTION checks rely on.
    void insert(RowValues tile) { awaitTask(dao_->insertTile(std::move(tile))); }
    // Boards go in through raw SQL with created_at and updated_at set to 10, and deleted_at set to
    // NULL or 20. A touch is then visible as a change away from 10, and a deleted board can be
    // told from a live one.
    void board(const QString& id, bool deleted = false) {
        awaitTask(db_->run<void>([id, deleted](SqlConnection& c) {
            c.execute("INSERT INTO boards (id, name, created_at, updated_at, deleted_at) VALUES (?, 'B', 10, 10, ?)",
                      {id, deleted ? SqlValue(qint64(20)) : SqlValue(nullptr)});
        }));
    }
    // Returns nullopt when no board has this id; otherwise returns the first matching row.
    std::optional<Row> boardRow(const QString& id) {
        return awaitTask(db_->run<std::optional<Row>>([id](SqlConnection& c) -> std::optional<Row> {
            auto rows = rowsOf(boardsTable(), c.query(boardsTable().selectAll() + " WHERE id = ?", {id}));
            if (rows.empty()) return std::nullopt;
            return rows.front();
        }));
    }
    // Reads every tile, soft-deleted ones included, ordered by id, without going through the DAO's
    // filters.
    std::vector<Row> allTiles() {
        return awaitTask(db_->run<std::vector<Row>>(
            [](SqlConnection& c) { return rowsOf(tilesTable(), c.query(tilesTable().selectAll() + " ORDER BY id")); }));
    }
    // A missing id calls qFatal, which aborts the whole run rather than failing one test.
    Row tile(const QString& id) {
        for (const Row& r : allTiles())
            if (r.text(tiles_col::id) == id) return r;
        qFatal("no such tile");
    }

private Q_SLOTS:
    // The database directory comes from a lambda that captures the temporary path. The clock is
    // reset each time so that advanceSeconds in one test cannot leak into the next.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        const QString path = dir_->path();
        db_ = std::make_unique<AppDatabase>([path] { return path; }, &sqlite_, nullptr);
        dao_ = std::make_unique<TileDao>(db_.get(), clock_);
        clock_.set(Timestamp::fromSecondsSinceEpoch(1705314600));
    }
    // Resets in reverse order of dependency: the DAO holds db_'s raw pointer, and the database
    // lives inside dir_, so the directory is removed only after the database is gone.
    void cleanup() {
        dao_.reset();
        db_.reset();
        dir_.reset();
    }

    // An insert of only the required columns must fill in the defaults: fixed text values, grid
    // position 0,0 with a 1×1 span, sort order 0 and flags stored as integer 0.
    void insertWithOnlyRequiredColumnsTakesDefaults() {
        insert(requiredTile("t1", "b1"));
        const Row r = tile("t1");
        QCOMPARE(r.text(tiles_col::imageSource), QString("arasaac"));
        QCOMPARE(r.text(tiles_col::imagePath), QString(""));
        QCOMPARE(r.text(tiles_col::source), QString("unknown"));
        QCOMPARE(r.text(tiles_col::soundSource), QString("tts"));
        QCOMPARE(r.text(tiles_col::tileAction), QString("addWord"));
        QCOMPARE(r.integer(tiles_col::gridColumn), 0);
        QCOMPARE(r.integer(tiles_col::gridRow), 0);
        QCOMPARE(r.integer(tiles_col::gridColumnSpan), 1);
        QCOMPARE(r.integer(tiles_col::gridRowSpan), 1);
        QCOMPARE(r.integer(tiles_col::sortOrder), 0);
        // Flags are compared as SqlValue(qint64(0)), so a stored NULL or a value of another type
        // fails instead of passing as falsy.
        for (int c : {tiles_col::imagePinned, tiles_col::speakOnNavigate, tiles_col::isAnchored, tiles_col::isCorePack,
                      tiles_col::isDynamicRow})
            QCOMPARE(r.at(c), SqlValue(qint64(0)));
        // Every other column is NULL, animation_show_background included.
        for (int c : {tiles_col::tovakaId, tiles_col::conceptId, tiles_col::arasaacId, tiles_col::soundPath,
                      tiles_col::backgroundColor, tiles_col::textColor, tiles_col::borderColor, tiles_col::borderWidth,
                      tiles_col::tileShape, tiles_col::navigationBoardId, tiles_col::actionTarget, tiles_col::nikudText,
                      tiles_col::animationPlayMode, tiles_col::animationLineMode, tiles_col::animationShowBackground,
                      tiles_col::textScale, tiles_col::imageScale, tiles_col::displayMode, tiles_col::deletedAt})
            QVERIFY2(isNull(r.at(c)), tilesTable().column(c).name.c_str());
    }

    // Each row changes one column of the required tile: an invalid QVariant drops the column, a
    // null QString writes SQL NULL, and anything else writes text. accepted says whether the
    // insert must succeed.
    void writeCheck_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");  // invalid: drop the column; null string: SQL NULL
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty word") << "word_hebrew" << QVariant(QString("")) << true;
        // 0x05D0 lies above the ASCII range, so counting UTF-8 bytes instead of characters would
        // wrongly refuse this 200-character word.
        QTest::newRow("200 characters") << "word_hebrew" << QVariant(QString(200, QChar(0x05D0))) << true;
        QTest::newRow("201 characters") << "word_hebrew" << QVariant(QString(201, 'a')) << false;
        QTest::newRow("no category") << "word_category" << QVariant() << false;
        QTest::newRow("no created_at") << "created_at" << QVariant() << false;
        QTest::newRow("no updated_at") << "updated_at" << QVariant() << false;
        // image_path has a default of "" when it is left out, yet an explicit NULL is refused.
        QTest::newRow("null image path") << "image_path" << QVariant(QString()) << false;
    }
    void writeCheck() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        RowValues v = requiredTile("t1", "b1");
        // The checks run in this order because an empty QString("") is valid and not null, so the
        // "empty word" case falls through and is written as text.
        if (!value.isValid())
            v.unset(column.toStdString());
        else if (value.toString().isNull())
            v.set(column.toStdString(), SqlValue(nullptr));
        else
            v.set(column.toStdString(), value.toString());
        if (accepted) {
            insert(v);
        } else {
            QVERIFY_THROWS_EXCEPTION(InvalidDataException, insert(v));
        }
        // Exactly one row on success and none on refusal shows that a refused insert leaves
        // nothing behind.
        QCOMPARE(allTiles().size(), size_t(accepted ? 1 : 0));
    }

    // An update carrying only id and updated_at passes validation and touches only those columns,
    // so word_hebrew keeps its inserted "word".
    void updateGivingOnlyUpdatedAtPasses() {
        insert(requiredTile("t1", "b1"));
        RowValues v(tilesTable());
        v.set("id", "t1").set("updated_at", qint64(5000));
        awaitTask(dao_->updateTile(v));
        QCOMPARE(tile("t1").integer(tiles_col::updatedAt), 5000);
        QCOMPARE(tile("t1").text(tiles_col::wordHebrew), QString("word"));
    }

    // An update aimed at an absent id neither inserts a row nor throws.
    void updateOfMissingRowChangesNothing() {
        insert(requiredTile("t1", "b1"));
        RowValues v = requiredTile("t9", "b1", "other");
        awaitTask(dao_->updateTile(v));
        QCOMPARE(idsOf(allTiles()), QStringList{"t1"});
    }

    // board_id is not checked against boards. A repeated id throws DatabaseException and keeps the
    // first row's board_id, so insert never replaces. is_anchored = 2 fails with DatabaseException
    // rather than InvalidDataException, so the database itself rejects it.
    void databaseRefusals() {
        insert(requiredTile("t1", "no-such-board"));  // references are not enforced
        QCOMPARE(allTiles().size(), size_t(1));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, insert(requiredTile("t1", "b1")));  // never INSERT OR REPLACE
        QCOMPARE(tile("t1").text(tiles_col::boardId), QString("no-such-board"));
        RowValues anchored = requiredTile("t2", "b1");
        anchored.set("is_anchored", qint64(2));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, insert(anchored));
        QCOMPARE(allTiles().size(), size_t(1));
    }

    // Tiles a, b and c go onto b1 out of order. Tile d on b1 is deleted and has the lowest order,
    // and tile e sits on b2. getTilesForBoard must give b1's live tiles by sort_order, and
    // getAllTilesForBoard gives the same set in an unspecified order, hence the sort. AnyState
    // adds d, and getTileById hides both deleted and missing ids.
    void boardQueriesFilterAndOrder() {
        auto sorted = [](const QString& id, const QString& boardId, qint64 order) {
            RowValues v = requiredTile(id, boardId);
            v.set("sort_order", order);
            return v;
        };
        insert(sorted("c", "b1", 2));
        insert(sorted("a", "b1", 0));
        insert(sorted("b", "b1", 1));
        RowValues gone = sorted("d", "b1", -1);
        gone.set("deleted_at", qint64(50));
        insert(gone);
        insert(sorted("e", "b2", 0));

        QCOMPARE(idsOf(awaitTask(dao_->getTilesForBoard("b1"))), (QStringList{"a", "b", "c"}));
        QStringList live = idsOf(awaitTask(dao_->getAllTilesForBoard("b1")));
        live.sort();
        QCOMPARE(live, (QStringList{"a", "b", "c"}));
        QStringList any = idsOf(awaitTask(dao_->getAllTilesForBoardAnyState("b1")));
        any.sort();
        QCOMPARE(any, (QStringList{"a", "b", "c", "d"}));
        QVERIFY(awaitTask(dao_->getTileById("a")).has_value());
        QVERIFY(!awaitTask(dao_->getTileById("d")).has_value());
        QVERIFY(!awaitTask(dao_->getTileById("zz")).has_value());
    }

    // Expected -1 when the board has no live tile. Deleted tiles are ignored even when higher, for
    // example live {3, 1} and deleted {9} give 3, and negative orders are returned as they are,
    // with -5 beating -7.
    void maxSortOrder_data() {
        QTest::addColumn<QList<int>>("live");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<int>("expected");
        QTest::newRow("no tiles") << QList<int>{} << QList<int>{} << -1;
        QTest::newRow("only deleted tiles") << QList<int>{} << QList<int>{4} << -1;
        QTest::newRow("deleted higher than live") << QList<int>{3, 1} << QList<int>{9} << 3;
        QTest::newRow("negative orders") << QList<int>{-5, -7} << QList<int>{} << -5;
    }
    void maxSortOrder() {
        QFETCH(QList<int>, live);
        QFETCH(QList<int>, deleted);
        QFETCH(int, expected);
        int n = 0;
        // Ids count up across live tiles and then deleted tiles so every id is unique. The b2 tile
        // with order 100 shows that other boards are ignored.
        for (int order : live) insert(requiredTile(QString::number(++n), "b1").set("sort_order", qint64(order)));
        for (int order : deleted)
            insert(
                requiredTile(QString::number(++n), "b1").set("sort_order", qint64(order)).set("deleted_at", qint64(1)));
        insert(requiredTile("other", "b2").set("sort_order", qint64(100)));
        QCOMPARE(awaitTask(dao_->getMaxSortOrder("b1")), expected);
    }

    // Soft delete writes the clock time into both deleted_at and updated_at even when the row is
    // already deleted: after advancing 60 s, both move from 1705314600 to 1705314660.
    void softDeleteStampsEvenADeletedRowAgain() {
        insert(requiredTile("t1", "b1"));
        awaitTask(dao_->softDeleteTile("t1"));
        QCOMPARE(tile("t1").integer(tiles_col::deletedAt), 1705314600);
        QCOMPARE(tile("t1").integer(tiles_col::updatedAt), 1705314600);
        clock_.advanceSeconds(60);
        awaitTask(dao_->softDeleteTile("t1"));
        QCOMPARE(tile("t1").integer(tiles_col::deletedAt), 1705314660);
        QCOMPARE(tile("t1").integer(tiles_col::updatedAt), 1705314660);
        awaitTask(dao_->softDeleteTile("missing"));  // nothing to stamp, no error
    }

    void touchParentBoardChangesOnlyUpdatedAt_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("live board") << false;
        QTest::newRow("deleted board") << true;
    }
    // Whether the board is live or deleted, touchParentBoard sets only updated_at to the clock
    // time; every other column, deleted_at included, keeps its value. Board b2 stays at 10.
    void touchParentBoardChangesOnlyUpdatedAt() {
        QFETCH(bool, deleted);
        board("b1", deleted);
        board("b2");
        const Row before = *boardRow("b1");
        awaitTask(dao_->touchParentBoard("b1"));
        const Row after = *boardRow("b1");
        QCOMPARE(after.integer(boards_col::updatedAt), 1705314600);
        for (int c = 0; c < boardsTable().columnCount(); ++c)
            if (c != boards_col::updatedAt) QVERIFY2(after.at(c) == before.at(c), boardsTable().column(c).name.c_str());
        QCOMPARE(boardRow("b2")->integer(boards_col::updatedAt), 10);
        awaitTask(dao_->touchParentBoard("missing"));  // no row, no error
    }

    // Only recorded sounds with a non-empty path, on live tiles whose board row exists and is
    // live, are expected. c1 (deleted board), d1 (tts), e1 (empty path), f1 (NULL path), g1
    // (deleted tile) and h1 (no board row) drop out, which leaves the a.wav and b.wav groups.
    void recordedAudio() {
        board("live");
        board("gone", true);
        auto sound = [](const QString& id, const QString& boardId, const QString& word,
                        const std::optional<QString>& path, qint64 updated, const char* source = "recorded") {
            RowValues v = requiredTile(id, boardId, word);
            v.set("sound_source", source).set("sound_path", sqlOptionalText(path)).set("updated_at", updated);
            return v;
        };
        for (int i = 1; i <= 5; ++i) insert(sound(QString("a%1").arg(i), "live", QString("w%1").arg(i), "a.wav", 100));
        insert(sound("b1", "live", "x,y,z,q", "b.wav", 300));
        insert(sound("c1", "gone", "deleted board", "c.wav", 900));
        insert(sound("d1", "live", "spoken", "d.wav", 900, "tts"));
        insert(sound("e1", "live", "empty path", "", 900));
        insert(sound("f1", "live", "no path", std::nullopt, 900));
        insert(sound("g1", "live", "deleted tile", "g.wav", 900).set("deleted_at", qint64(5)));
        insert(sound("h1", "no-board-row", "orphan", "h.wav", 900));

        const std::vector<RecordedSoundItem> items = awaitTask(dao_->getDistinctRecordedAudio());
        QCOMPARE(items.size(), size_t(2));
        // b.wav, with updated_at 300, comes before a.wav at 100. Its word "x,y,z,q" splits into
        // four parts and only three remain, so the limit of three applies to the parts of a split
        // word too.
        QCOMPARE(items[0], (RecordedSoundItem{.path = "b.wav", .words = "x, y, z"}));  // cut at each comma
        QCOMPARE(items[1].path, QString("a.wav"));
        const QStringList words = items[1].words.split(", ");
        QCOMPARE(words.size(), 3);  // five distinct words, three kept
        for (const QString& w : words) QVERIFY(QStringList({"w1", "w2", "w3", "w4", "w5"}).contains(w));
        QCOMPARE(QSet<QString>(words.begin(), words.end()).size(), 3);
    }

    // custom and aiGenerated images count, while pixabay and arasaac do not. x1 (deleted board),
    // e1 (empty path) and d1 (deleted tile) are excluded.
    void customImages() {
        board("live");
        board("gone", true);
        auto image = [](const QString& id, const QString& boardId, const char* source, const QString& path,
                        qint64 updated) {
            RowValues v = requiredTile(id, boardId);
            v.set("image_source", source).set("image_path", path).set("updated_at", updated);
            return v;
        };
        insert(image("c1", "live", "custom", "c.png", 100));
        insert(image("c2", "live", "custom", "c.png", 300));  // the group's latest decides
        insert(image("g1", "live", "aiGenerated", "g.png", 200));
        insert(image("p1", "live", "pixabay", "p.png", 900));
        insert(image("a1", "live", "arasaac", "a.png", 900));
        insert(image("x1", "gone", "custom", "x.png", 900));
        insert(image("e1", "live", "custom", "", 900));
        insert(image("d1", "live", "custom", "d.png", 900).set("deleted_at", qint64(5)));
        // c.png's latest tile, at 300, puts it ahead of g.png at 200. With only c1 at 100, it
        // would come after g.png.
        QCOMPARE(awaitTask(dao_->getDistinctCustomImages()), (QStringList{"c.png", "g.png"}));
    }

    // The query is matched as a literal substring without regard to case. % and _ are no
    // wildcards, so "a_b" misses "axb" and "1_0" misses "100%". Case folding reaches É and
    // Cyrillic letters, and the result is the set of board ids.
    void searchMatchesTheQueryLiterally_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("percent") << "%" << QStringList{"percent"};
        QTest::newRow("digits then percent") << "0%" << QStringList{"percent"};
        QTest::newRow("underscore") << "_" << QStringList{"underscore"};
        QTest::newRow("underscore is not any letter") << "a_b" << QStringList{"underscore"};
        QTest::newRow("underscore between digits") << "1_0" << QStringList{};
        QTest::newRow("backslash") << "\\" << QStringList{"backslash"};
        QTest::newRow("upper-case query") << "APP" << QStringList{"apple"};
        QTest::newRow("Hebrew") << QStringLiteral("של") << QStringList{"hebrew"};
        QTest::newRow("accented capital") << QStringLiteral("école") << QStringList{"french"};
        QTest::newRow("accented capital in the query") << QStringLiteral("ÉCOLE") << QStringList{"french"};
        QTest::newRow("Cyrillic") << QStringLiteral("дом") << QStringList{"russian"};
        QTest::newRow("empty query matches every live tile")
            << "" << QStringList{"percent", "underscore", "letters", "backslash", "apple",
                                 "hebrew",  "gone",       "french",  "russian"};
        QTest::newRow("deleted board, live tile") << "remnant" << QStringList{"gone"};
        QTest::newRow("deleted tile") << "ghost" << QStringList{};
        // "b" occurs in "back\slash", "a_b" and "axb"; "Apple" has no b.
        QTest::newRow("several boards") << "b" << QStringList{"backslash", "letters", "underscore"};
    }
    void searchMatchesTheQueryLiterally() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // Only "gone" gets a board row, and it is marked deleted. The other board ids exist only
        // on tiles, yet they are found, so the search does not depend on a live board row. Only
        // the tile's own deleted_at hides it.
        board("gone", true);
        insert(requiredTile("t1", "percent", "100%"));
        insert(requiredTile("t2", "underscore", "a_b"));
        insert(requiredTile("t3", "letters", "axb"));
        insert(requiredTile("t4", "backslash", "back\\slash"));
        insert(requiredTile("t5", "apple", "Apple"));
        insert(requiredTile("t6", "hebrew", QStringLiteral("שלום")));
        insert(requiredTile("t7", "gone", "remnant"));
        insert(requiredTile("t8", "ghostly", "ghost").set("deleted_at", qint64(5)));
        // A second "apple" tile checks that the board id appears once in the set.
        insert(requiredTile("t9", "apple", "Apple pie"));
        insert(requiredTile("t10", "french", QStringLiteral("École")));
        insert(requiredTile("t11", "russian", QStringLiteral("ДОМ")));
        const QSet<QString> ids = awaitTask(dao_->searchBoardIdsByTileWord(query));
        QCOMPARE(ids, QSet<QString>(expected.begin(), expected.end()));
    }
};

// Runs the tests under a QCoreApplication, with an event loop but no GUI. The .moc include is
// needed because Q_OBJECT is declared in this .cpp.
QTEST_GUILESS_MAIN(TestTileDao)
#include "test_tile_dao.moc"
