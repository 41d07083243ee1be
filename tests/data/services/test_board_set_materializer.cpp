/*
 * Tests for BoardSetMaterializer, which turns a generated board set into saved boards and tiles.
 * Each test builds a GeneratedBoardSet from specs and links, wraps it in a MaterializeRequest and
 * awaits materialize on a fresh BoardSetFixture. It then reads the saved boards and tiles back
 * from the fixture and checks names, tile kinds, grid placement, link targets and cancellation.
 * Data-driven tests also call the static sizing helpers directly with the same grid numbers. The
 * helpers in the anonymous namespace build specs and requests, sort tiles into core, word and link
 * kinds, and detect overlapping tiles.
 */
#include <QtTest>

#include "data/services/board_set_materializer.h"
#include "support/board_set_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardSetFixture;

// Registering these types lets QTest::addColumn and QFETCH carry them through the data-driven
// tests below.
Q_DECLARE_METATYPE(tovaka::AppLanguage)
Q_DECLARE_METATYPE(tovaka::GeneratedBoardLink)

namespace {

// Every word gets category noun, so catalog keys in the tests take the form "word|noun|language".
GeneratedBoardSpec spec(int index, const QString& name, const QStringList& words) {
    GeneratedBoardSpec s;
    s.index = index;
    s.name = name;
    for (const QString& w : words) s.words.push_back({w, WordCategory::noun});
    return s;
}

// Gives predictable, ordered words, for example numbered("a", 3) is a0, a1, a2, so tests can check
// which words survive a cap.
QStringList numbered(const QString& prefix, int count) {
    QStringList words;
    for (int i = 0; i < count; ++i) words << prefix + QString::number(i);
    return words;
}

// Default grid is 6 columns by 5 rows with one core column: 30 cells on a board, 25 of them
// outside the core column on the main board.
MaterializeRequest request(GeneratedBoardSet set, AppLanguage language = AppLanguage::he) {
    MaterializeRequest r;
    r.set = std::move(set);
    r.backgroundColor = QStringLiteral("#FAF8F5");
    r.coreColumns = 1;
    r.gridColumns = 6;
    r.gridRows = 5;
    r.language = language;
    return r;
}

// Tiles of one kind, by action and flags.
QStringList wordsWhere(const TileList& tiles, const std::function<bool(const TileEntity&)>& keep) {
    // Keeps the order of the tile list, and the tests compare whole lists, so a change in tile
    // order shows up as a failure.
    QStringList words;
    for (const auto& t : tiles)
        if (keep(*t)) words << t->wordHebrew;
    return words;
}

// Core tiles are picked by flag alone; isWord excludes them so a core word is never counted twice,
// and goBack or playReadingLine tiles match none of the three.
bool isCore(const TileEntity& t) { return t.isCorePack; }
bool isWord(const TileEntity& t) { return t.tileAction == TileAction::addWord && !t.isCorePack; }
bool isLink(const TileEntity& t) {
    return t.tileAction == TileAction::navigate || t.tileAction == TileAction::navigateAndReturn;
}

// The first cell of the grid that two tiles of the board cover, as "word/word at column,row"; empty when none.
QString sharedCell(const TileList& tiles) {
    // Each cell a tile spans is walked, so a 2 × 2 photo claims four cells; the first tile to
    // claim a cell is recorded and a later claimant ends the search.
    QHash<QPair<int, int>, QString> owner;
    for (const auto& t : tiles) {
        for (int c = t->gridColumn; c < t->gridColumn + t->gridColumnSpan; ++c) {
            for (int r = t->gridRow; r < t->gridRow + t->gridRowSpan; ++r) {
                const QString there = owner.value({c, r});
                if (!there.isEmpty()) return QStringLiteral("%1/%2 at %3,%4").arg(there, t->wordHebrew).arg(c).arg(r);
                owner.insert({c, r}, t->wordHebrew);
            }
        }
    }
    return QString();
}

}  // namespace

// Each private slot is one test case; slots ending in _data supply rows for the slot of the same
// name.
class TestBoardSetMaterializer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Three boards of a set: the main one with its core words and links to the other two, each of those with a
    // back tile; every tile inside its board's grid.
    void savesALinkedSet() {
        BoardSetFixture f;
        // Catalog keys give picture paths; "מים" has no entry, so its tile falls back to a custom
        // image source.
        f.catalog.paths.insert(QStringLiteral("לחם|noun|he"), QStringLiteral("assets/arasaac/1.png"));
        f.catalog.paths.insert(QStringLiteral("חזרה|functionWord|he"), QStringLiteral("assets/arasaac/back.png"));
        GeneratedBoardSet set;
        // Specs are listed out of index order; the returned ids still follow index order, since
        // ids[0] is the main board and ids[2] is "יום יום".
        set.specs = {spec(2, "יום יום", {"כן", "לשחק"}), spec(0, "אוכל", {"לחם", "כן", "מים"}),
                     spec(1, "רגשות", {"שמח"})};
        // Only the first link asks to return after a selection, so only its tile becomes
        // navigateAndReturn; the other two plain navigate.
        set.links = {{.fromIndex = 0, .word = "רגשות", .toIndex = 1, .returnAfterSelect = true},
                     {.fromIndex = 0, .word = "עוד מילים", .toIndex = 2},
                     {.fromIndex = 1, .word = "אוכל", .toIndex = 0}};
        MaterializeRequest r = request(set);
        // The padded name is trimmed and replaces spec 0's own name "אוכל" on the main board.
        r.mainBoardName = QStringLiteral("  ארוחה  ");
        r.isTemplate = true;
        QStringList told;
        // The callback gets each id as its board is saved, in the same order as the returned list.
        r.onBoardSaved = [&told](const QString& id) { told << id; };

        const QStringList ids = awaitTask(f.materializer->materialize(r));

        QCOMPARE(ids.size(), 3);
        QCOMPARE(told, ids);
        QCOMPARE(f.liveBoards().size(), std::size_t(3));
        BoardList boards;
        for (const QString& id : ids) boards.push_back(awaitTask(f.store.boards().getBoardById(id)));
        QCOMPARE(boards[0]->name, QStringLiteral("ארוחה"));
        QCOMPARE(boards[1]->name, QStringLiteral("רגשות"));
        QCOMPARE(boards[2]->name, QStringLiteral("יום יום"));
        // Only the main board gets the core column and the template flag; the other boards get 0
        // and false.
        QCOMPARE(boards[0]->corePackColumns, 1);
        QCOMPARE(boards[1]->corePackColumns, 0);
        QVERIFY(boards[0]->isTemplate);
        QVERIFY(!boards[1]->isTemplate);
        QCOMPARE(boards[0]->creationMethod, QStringLiteral("ai"));

        const TileList main = f.tilesOf(ids[0]);
        // One core column over 5 rows without a photo gives five core words, matching the "5 rows"
        // row of the reserved-cells test.
        QCOMPARE(wordsWhere(main, isCore), (QStringList{"כן", "לא", "עוד", "רוצה", "אני"}));
        for (const auto& t : main) {
            if (!t->isCorePack) continue;
            QCOMPARE(t->gridColumn, 0);
            QVERIFY(t->isAnchored);
        }
        // The first tile of the main board is the core word "כן", carrying its vowelled form.
        QCOMPARE(main.front()->nikudText, std::optional<QString>(QStringLiteral("כֵּן")));
        // "כן" is a core word of this board: not repeated among its words.
        QCOMPARE(wordsWhere(main, isWord), (QStringList{"לחם", "מים"}));
        QCOMPARE(wordsWhere(main, isLink), (QStringList{"רגשות", "עוד מילים"}));
        for (const auto& t : main) {
            if (!isLink(*t)) continue;
            QCOMPARE(t->tileShape, std::optional(TileShape::folder));
            // Link tiles point at the saved id of the target board, found through its index in the
            // set.
            QCOMPARE(t->navigationBoardId, std::optional(t->wordHebrew == "רגשות" ? ids[1] : ids[2]));
            QCOMPARE(t->tileAction, t->wordHebrew == "רגשות" ? TileAction::navigateAndReturn : TileAction::navigate);
        }
        for (const auto& t : main) {
            QVERIFY(t->gridColumn >= 0 && t->gridColumn < 6 && t->gridRow >= 0 && t->gridRow < 5);
            QCOMPARE(t->source, QStringLiteral("ai"));
            if (t->wordHebrew == "לחם") {
                QCOMPARE(t->imageSource, ImageSource::arasaac);
                QCOMPARE(t->imagePath, QStringLiteral("assets/arasaac/1.png"));
            }
            if (t->wordHebrew == "מים") QCOMPARE(t->imageSource, ImageSource::custom);
        }

        // The boards other than the main one have no core words and get a goBack tile at the
        // top-left corner, with its catalog picture and vowelled text.
        for (int i : {1, 2}) {
            const TileList tiles = f.tilesOf(ids[i]);
            const auto back = std::find_if(tiles.begin(), tiles.end(),
                                           [](const auto& t) { return t->tileAction == TileAction::goBack; });
            QVERIFY(back != tiles.end());
            QCOMPARE((*back)->wordHebrew, QStringLiteral("חזרה"));
            QCOMPARE((*back)->gridColumn, 0);
            QCOMPARE((*back)->gridRow, 0);
            QCOMPARE((*back)->imagePath, QStringLiteral("assets/arasaac/back.png"));
            QCOMPARE((*back)->nikudText, std::optional<QString>(QStringLiteral("חֲזָרָה")));
            QVERIFY(wordsWhere(tiles, isCore).isEmpty());
        }
        // On another board a core word of the main board stays a word.
        QCOMPARE(wordsWhere(f.tilesOf(ids[2]), isWord), (QStringList{"כן", "לשחק"}));
        // Board 1's own link back to the main board becomes its only link tile.
        QCOMPARE(wordsWhere(f.tilesOf(ids[1]), isLink), QStringList{"אוכל"});
    }

    // English and Arabic boards get core, back and picture words of their own language.
    void usesTheWordsOfTheBoardsLanguage_data() {
        // Each row gives the expected core words, back word and photo label for one language.
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QStringList>("core");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("picture");
        QTest::newRow("he") << AppLanguage::he << QStringList{"כן", "לא", "עוד"} << "חזרה"
                            << "תמונה";
        QTest::newRow("en") << AppLanguage::en << QStringList{"yes", "no", "more"} << "back"
                            << "picture";
        QTest::newRow("ar") << AppLanguage::ar << QStringList{"نعم", "لا", "المزيد"} << "رجوع"
                            << "صورة";
    }
    void usesTheWordsOfTheBoardsLanguage() {
        QFETCH(AppLanguage, language);
        QFETCH(QStringList, core);
        QFETCH(QString, back);
        QFETCH(QString, picture);
        BoardSetFixture f;
        GeneratedBoardSet set;
        set.specs = {spec(0, "A", {"w"}), spec(1, "B", {"x"})};
        // A blank image word still yields the language's picture word as the photo tile's label.
        set.specs[0].imageWord = QStringLiteral("  ");
        MaterializeRequest r = request(set, language);
        r.photoPath = QStringLiteral("media/images/photo.jpg");
        const QStringList ids = awaitTask(f.materializer->materialize(r));

        const TileList main = f.tilesOf(ids[0]);
        QCOMPARE(wordsWhere(main, isCore), core);
        // The static list of core words agrees with what was saved: with a photo, one column over
        // 5 rows leaves three core words.
        QCOMPARE(BoardSetMaterializer::mainBoardCoreWords(1, 5, true, language), core);
        const auto photo = main.front();
        QCOMPARE(photo->wordHebrew, picture);
        QCOMPARE(photo->imagePath, QStringLiteral("media/images/photo.jpg"));
        // The photo tile plays the reading line and takes a 2 × 2 block at the origin.
        QCOMPARE(photo->tileAction, TileAction::playReadingLine);
        QCOMPARE(photo->gridColumnSpan, 2);
        QCOMPARE(photo->gridRowSpan, 2);
        QCOMPARE(photo->gridColumn, 0);
        QCOMPARE(photo->gridRow, 0);
        QCOMPARE(wordsWhere(f.tilesOf(ids[1]), [](const TileEntity& t) { return t.tileAction == TileAction::goBack; }),
                 QStringList{back});
        // Only Hebrew back tiles carry vowelled text.
        for (const auto& t : f.tilesOf(ids[1]))
            if (t->tileAction == TileAction::goBack && language != AppLanguage::he) QVERIFY(!t->nikudText);
        // The core words sit in the core column under the photo.
        for (const auto& t : main)
            if (t->isCorePack) QVERIFY2(t->gridColumn == 0 && t->gridRow >= 2, qPrintable(t->wordHebrew));
    }

    void countsTheMainBoardsReservedCells_data() {
        // Columns: core columns, rows, photo, expected core word count and total reserved cells on
        // the main board.
        QTest::addColumn<int>("coreColumns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("photo");
        QTest::addColumn<int>("coreWords");
        QTest::addColumn<int>("reserved");
        // Without a photo, the core column holds one word per row: 5 rows give 5 words and 5
        // cells.
        QTest::newRow("5 rows") << 1 << 5 << false << 5 << 5;
        // The photo covers rows 0 and 1, leaving rows 2 to 4 for three core words; 4 photo cells
        // plus 3 gives 7.
        QTest::newRow("5 rows with a photo") << 1 << 5 << true << 3 << 7;
        // Eight rows still give only six core words.
        QTest::newRow("8 rows stop at six") << 1 << 8 << false << 6 << 6;
        // With no core column only the 2 × 2 photo is reserved.
        QTest::newRow("no core column") << 0 << 5 << true << 0 << 4;
        // Two rows are both taken by the photo, so no core word fits.
        QTest::newRow("a photo over two rows") << 1 << 2 << true << 0 << 4;
    }
    void countsTheMainBoardsReservedCells() {
        QFETCH(int, coreColumns);
        QFETCH(int, rows);
        QFETCH(bool, photo);
        QFETCH(int, coreWords);
        QFETCH(int, reserved);
        QCOMPARE(BoardSetMaterializer::corePackCountFor(coreColumns, rows, photo), coreWords);
        QCOMPARE(BoardSetMaterializer::mainBoardReservedCells(coreColumns, rows, photo), reserved);
    }

    // Room for words: the free cells less the photo, the back tile and one per link.
    void capsTheWordsAtTheFreeCells_data() {
        QTest::addColumn<bool>("photo");
        QTest::addColumn<int>("mainWords");
        QTest::addColumn<int>("otherWords");
        // Main board: 25 free cells less one link gives 24; other board: 30 cells less the back
        // tile gives 29.
        QTest::newRow("no photo") << false << 25 - 1 << 30 - 1;
        // With a photo, 7 reserved cells leave 23 on the main board, less one link gives 22.
        QTest::newRow("photo") << true << 23 - 1 << 30 - 1;
    }
    void capsTheWordsAtTheFreeCells() {
        QFETCH(bool, photo);
        QFETCH(int, mainWords);
        QFETCH(int, otherWords);
        BoardSetFixture f;
        GeneratedBoardSet set;
        set.specs = {spec(0, "A", numbered("a", 30)), spec(1, "B", numbered("b", 30))};
        set.links = {{.fromIndex = 0, .word = "B", .toIndex = 1}};
        MaterializeRequest r = request(set);
        if (photo) r.photoPath = QStringLiteral("media/images/p.jpg");
        const QStringList ids = awaitTask(f.materializer->materialize(r));
        QCOMPARE(wordsWhere(f.tilesOf(ids[0]), isWord).size(), mainWords);
        QCOMPARE(wordsWhere(f.tilesOf(ids[1]), isWord).size(), otherWords);
        // The kept words start at a0, so the cap drops words from the end of the list.
        QCOMPARE(wordsWhere(f.tilesOf(ids[0]), isWord).first(), QStringLiteral("a0"));
    }

    // More links than a board has cells: the links that find no cell are left out, the words keep half the
    // board, and no two tiles ever share a cell.
    void linksBeyondTheFreeCellsAreLeftOut() {
        BoardSetFixture f;
        GeneratedBoardSet set;
        set.specs = {spec(0, "A", numbered("a", 30))};
        // Twenty-six links all target an offered board id, more links than the board has free
        // cells.
        for (int i = 0; i < 26; ++i)
            set.links.push_back({.fromIndex = 0, .word = QStringLiteral("link%1").arg(i), .toBoardId = "mine-1"});
        MaterializeRequest r = request(set);
        r.linkableBoardIds = {QStringLiteral("mine-1")};
        const QStringList ids = awaitTask(f.materializer->materialize(r));
        const TileList main = f.tilesOf(ids[0]);
        QCOMPARE(sharedCell(main), QString());
        // 6 × 5 less the core column: 25 cells, 12 for links and 13 for words.
        QCOMPARE(wordsWhere(main, isCore).size(), 5);
        // The first twelve links in their given order are the ones kept.
        QCOMPARE(wordsWhere(main, isLink), numbered("link", 12));
        QCOMPARE(wordsWhere(main, isWord), numbered("a", 13));
        for (const auto& t : main) QVERIFY(t->gridColumn < 6 && t->gridRow < 5);
    }

    // A whole set on 2 × 2 boards with a photo: the photo fills the main board, whose links find no cell; the
    // other boards keep their back tile, words and the links that fit, each tile in a cell of its own.
    void aSetOnTinyBoardsNeverStacksTiles() {
        BoardSetFixture f;
        GeneratedBoardSet set;
        set.specs = {spec(0, "A", numbered("a", 4)), spec(1, "B", numbered("b", 4)), spec(2, "C", numbered("c", 4)),
                     spec(3, "D", numbered("d", 4))};
        for (int to : {1, 2, 3})
            set.links.push_back({.fromIndex = 0, .word = QStringLiteral("to%1").arg(to), .toIndex = to});
        for (int to : {0, 2, 3})
            set.links.push_back({.fromIndex = 1, .word = QStringLiteral("to%1").arg(to), .toIndex = to});
        set.links.push_back({.fromIndex = 2, .word = "to0", .toIndex = 0});
        MaterializeRequest r = request(set);
        r.gridColumns = 2;
        r.gridRows = 2;
        // On a 2 × 2 grid the photo takes all four cells, leaving no core word (see the "a photo
        // over two rows" row).
        r.photoPath = QStringLiteral("media/images/p.jpg");
        const QStringList ids = awaitTask(f.materializer->materialize(r));
        QCOMPARE(ids.size(), 4);
        for (const QString& id : ids) {
            const TileList tiles = f.tilesOf(id);
            QVERIFY2(sharedCell(tiles).isEmpty(), qPrintable(sharedCell(tiles)));
            // No board may hold more tiles than its four cells.
            QVERIFY(tiles.size() <= 4);
        }
        const TileList main = f.tilesOf(ids[0]);
        // The main board keeps only its photo tile; its words and three links are all left out.
        QCOMPARE(main.size(), std::size_t(1));
        QCOMPARE(main.front()->tileAction, TileAction::playReadingLine);
        // Three cells besides the back tile: two words and one of the three links; one word and one link.
        QCOMPARE(wordsWhere(f.tilesOf(ids[1]), isWord), (QStringList{"b0", "b1"}));
        QCOMPARE(wordsWhere(f.tilesOf(ids[1]), isLink).size(), 1);
        QCOMPARE(wordsWhere(f.tilesOf(ids[2]), isWord), (QStringList{"c0", "c1"}));
        QCOMPARE(wordsWhere(f.tilesOf(ids[2]), isLink), QStringList{"to0"});
        // Board 3 has no links, so all three cells beside the back tile go to words.
        QCOMPARE(wordsWhere(f.tilesOf(ids[3]), isWord), (QStringList{"d0", "d1", "d2"}));
    }

    void noPhotoTileOnAThinGrid() {
        BoardSetFixture f;
        GeneratedBoardSet set;
        set.specs = {spec(0, "A", {"w"})};
        MaterializeRequest r = request(set);
        // A single row cannot hold the 2 × 2 photo, so no photo tile is made.
        r.gridRows = 1;
        r.photoPath = QStringLiteral("media/images/p.jpg");
        const QStringList ids = awaitTask(f.materializer->materialize(r));
        for (const auto& t : f.tilesOf(ids[0])) QVERIFY(t->tileAction != TileAction::playReadingLine);
    }

    // Which links become tiles: only targets among the boards that were made, or among the user's boards that
    // were offered to the backend.
    void resolvesLinks_data() {
        QTest::addColumn<GeneratedBoardLink>("link");
        // Board 2 is marked failed in the test; a link to or from it, to its own board, or to an
        // index outside the set is dropped.
        QTest::addColumn<QString>("target");  // empty: dropped; "#n": the set's board n
        QTest::newRow("inside the set") << GeneratedBoardLink{.fromIndex = 0, .word = "go", .toIndex = 1} << "#1";
        QTest::newRow("to a failed board")
            << GeneratedBoardLink{.fromIndex = 0, .word = "go", .toIndex = 2} << QString();
        QTest::newRow("from a failed board")
            << GeneratedBoardLink{.fromIndex = 2, .word = "go", .toIndex = 0} << QString();
        QTest::newRow("to itself") << GeneratedBoardLink{.fromIndex = 1, .word = "go", .toIndex = 1} << QString();
        QTest::newRow("to a board never planned")
            << GeneratedBoardLink{.fromIndex = 0, .word = "go", .toIndex = 9} << QString();
        QTest::newRow("to an offered board")
            << GeneratedBoardLink{.fromIndex = 0, .word = "go", .toBoardId = "mine-1"} << "mine-1";
        // A board id only counts when it is in linkableBoardIds.
        QTest::newRow("to a board that was never offered")
            << GeneratedBoardLink{.fromIndex = 0, .word = "go", .toBoardId = "someone-elses"} << QString();
        QTest::newRow("blank word") << GeneratedBoardLink{.fromIndex = 0, .word = "  ", .toIndex = 1} << QString();
    }
    void resolvesLinks() {
        QFETCH(GeneratedBoardLink, link);
        QFETCH(QString, target);
        BoardSetFixture f;
        GeneratedBoardSet set;
        set.specs = {spec(0, "A", {"a"}), spec(1, "B", {"b"})};
        set.failedBoardIndices = {2};
        set.links = {link};
        MaterializeRequest r = request(set);
        r.linkableBoardIds = {QStringLiteral("mine-1")};
        const QStringList ids = awaitTask(f.materializer->materialize(r));
        QStringList targets;
        for (const QString& id : ids)
            for (const auto& t : f.tilesOf(id))
                if (isLink(*t)) targets << t->navigationBoardId.value_or("?");
        if (target.isEmpty()) {
            QCOMPARE(targets, QStringList());
        } else {
            // "#n" is decoded to the saved id of board n; any other value is compared as a board
            // id itself.
            QCOMPARE(targets, QStringList{target.startsWith('#') ? ids[target.mid(1).toInt()] : target});
        }
    }

    // A cancel noticed while a board is being saved finishes that board and makes no further one.
    void stopsBeforeTheNextBoardWhenCancelled() {
        BoardSetFixture f;
        GeneratedBoardSet set;
        set.specs = {spec(0, "A", {"a"}), spec(1, "B", {"b"}), spec(2, "C", {"c"})};
        MaterializeRequest r = request(set);
        bool cancelled = false;
        r.isCancelled = [&cancelled] { return cancelled; };
        int saved = 0;
        // The flag turns true right after the second save, so the check before the third board
        // stops the run.
        r.onBoardSaved = [&](const QString&) { cancelled = ++saved == 2; };
        const QStringList ids = awaitTask(f.materializer->materialize(r));
        QCOMPARE(ids.size(), 2);
        QCOMPARE(f.liveBoards().size(), std::size_t(2));
        // The board being saved when cancel turned true is still written whole, with its word.
        QCOMPARE(wordsWhere(f.tilesOf(ids[1]), isWord), QStringList{"b"});
    }

    void writesNothingForAnEmptySet() {
        BoardSetFixture f;
        // A default request holds no specs, so no id is returned and no board is stored.
        QVERIFY(awaitTask(f.materializer->materialize(request({}))).isEmpty());
        QVERIFY(f.liveBoards().empty());
    }
};

QTEST_MAIN(TestBoardSetMaterializer)
#include "test_board_set_materializer.moc"
