/*
 * Tests ImportedBoardWriter::create, which turns an ImportedBoard into one stored board with its
 * tiles and returns the new board id. Each test builds the writer from the BoardSetFixture's
 * repositories, catalog, overrides, uuids and clock. It then checks the stored rows: which tiles
 * survive the grid, how spans are cut, which name and lookup key are used, and that a failed tile
 * write leaves no live board. The FailingTileWrites wrapper takes the place of the tile repository
 * only in the last test.
 */
#include <QtTest>

#include "core/utils/neutral_text_language.h"
#include "data/services/imported_board_writer.h"
#include "support/board_set_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardSetFixture;

namespace {

// Every imported tile here is a noun with a one-cell span unless the caller widens it, so the
// catalog keys in these tests end in the noun category.
ImportedTile tile(const char* word, int column, int row, int columnSpan = 1, int rowSpan = 1) {
    return {QString::fromUtf8(word), WordCategory::noun, column, row, columnSpan, rowSpan};
}

// Stands for what the import screen supplies: an empty name by default, so the imported name is
// kept, and a fixed background colour that the first test expects on the stored board.
BoardEntity screenBoard(const QString& name = QString()) {
    BoardEntity board;
    board.name = name;
    board.backgroundColor = QStringLiteral("#FFF8E1");
    return board;
}

// Forwards to the real tiles, but the one transaction of a board's tiles fails.
class FailingTileWrites : public TileRepository {
public:
    // Holds a reference, so the wrapped repository must outlive this object; every call except
    // applyTileWrites goes straight through to it.
    explicit FailingTileWrites(TileRepository& inner) : inner_(inner) {}
    QCoro::Task<TileList> getTilesForBoard(QString id) override { return inner_.getTilesForBoard(id); }
    QCoro::Task<std::shared_ptr<const TileEntity>> getTileById(QString id) override { return inner_.getTileById(id); }
    QCoro::Task<int> getMaxSortOrder(QString id) override { return inner_.getMaxSortOrder(id); }
    Watched<TileList> watchTilesForBoard(QString id) override { return inner_.watchTilesForBoard(id); }
    QCoro::Task<void> createTile(TileEntity t) override { return inner_.createTile(std::move(t)); }
    QCoro::Task<void> updateTile(TileEntity t) override { return inner_.updateTile(std::move(t)); }
    QCoro::Task<void> deleteTile(QString id) override { return inner_.deleteTile(id); }
    // The body has no co_await or co_return, so this is a plain function and the exception leaves
    // the call itself rather than a later await of the task.
    QCoro::Task<void> applyTileWrites(TileWrites, std::optional<UndoRecord>) override {
        throw std::runtime_error("database is locked");
    }
    QCoro::Task<std::vector<RecordedSoundItem>> getDistinctRecordedAudio() override {
        return inner_.getDistinctRecordedAudio();
    }
    QCoro::Task<QStringList> getDistinctCustomImages() override { return inner_.getDistinctCustomImages(); }

private:
    TileRepository& inner_;
};

}  // namespace

class TestImportedBoardWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only tiles whose cell lies on the grid are created; spans end at the grid's edge.
    void createsTheTilesOnTheGrid() {
        BoardSetFixture f;
        NeutralTextLanguage neutral;
        ImportedBoardWriter writer(f.store.boards(), f.store.tiles(), f.catalog, *f.overrides, neutral, f.uuids,
                                   f.store.clock());
        // Only the first word has a catalog entry, under a word|category|language key with the he
        // language, so it is the one tile expected to get an arasaac picture.
        f.catalog.paths.insert(QStringLiteral("כן|noun|he"), QStringLiteral("assets/arasaac/yes.png"));
        // On a 16 by 8 grid, the tiles at column 16, row 8, column -1 and row -3 start off the
        // grid and must not be created.
        ImportedBoard imported{
            .name = "מיובא",
            .gridColumns = 16,
            .gridRows = 8,
            .tiles = {tile("כן", 0, 0), tile("רחב", 14, 0, 4, 1), tile("מעבר", 16, 0), tile("מתחת", 0, 8),
                      tile("שמאלה", -1, 0), tile("מעל", 2, -3), tile("גבוה", 3, 6, 1, 5)}};

        const QString id = awaitTask(writer.create(imported, screenBoard()));

        const BoardList boards = f.liveBoards();
        QCOMPARE(boards.size(), std::size_t(1));
        QCOMPARE(boards[0]->id, id);
        QCOMPARE(boards[0]->name, QStringLiteral("מיובא"));
        // Boards made by the writer carry the import creation method, and the background colour
        // comes from the screen board rather than from the imported data.
        QCOMPARE(boards[0]->creationMethod, QStringLiteral("import"));
        QCOMPARE(boards[0]->backgroundColor, QStringLiteral("#FFF8E1"));
        QCOMPARE(boards[0]->gridColumns, 16);
        const TileList tiles = f.tilesOf(id);
        QStringList placed;
        for (const auto& t : tiles)
            placed << QStringLiteral("%1@%2,%3+%4x%5 #%6")
                          .arg(t->wordHebrew)
                          .arg(t->gridColumn)
                          .arg(t->gridRow)
                          .arg(t->gridColumnSpan)
                          .arg(t->gridRowSpan)
                          .arg(t->sortOrder);
        // Spans are clipped at the edge: the wide tile at column 14 with span 4 keeps 16 - 14 = 2
        // columns, and the tall tile at row 6 with span 5 keeps 8 - 6 = 2 rows; sort orders 0, 1,
        // 2 follow the kept tiles in input order, with no gaps left by the dropped ones.
        QCOMPARE(placed, (QStringList{"כן@0,0+1x1 #0", "רחב@14,0+2x1 #1", "גבוה@3,6+1x2 #2"}));
        QCOMPARE(tiles[0]->imageSource, ImageSource::arasaac);
        QCOMPARE(tiles[0]->nikudText, std::optional<QString>(QStringLiteral("כֵּן")));
        // Words the catalog does not know get a custom image source, an empty image path and the
        // ai source.
        QCOMPARE(tiles[1]->imageSource, ImageSource::custom);
        QCOMPARE(tiles[1]->imagePath, QString());
        QCOMPARE(tiles[1]->source, QStringLiteral("ai"));
    }

    // The name typed on the screen wins; the picture lookup uses the board's language.
    void usesTheTypedNameAndTheBoardsLanguage() {
        BoardSetFixture f;
        NeutralTextLanguage neutral;
        ImportedBoardWriter writer(f.store.boards(), f.store.tiles(), f.catalog, *f.overrides, neutral, f.uuids,
                                   f.store.clock());
        ImportedBoard imported{.name = "read", .gridColumns = 2, .gridRows = 1, .tiles = {tile("bread", 0, 0)}};
        const QString id = awaitTask(writer.create(imported, screenBoard(QStringLiteral(" Mine "))));
        // The typed name is trimmed of its spaces and replaces the imported name.
        QCOMPARE(f.liveBoards()[0]->name, QStringLiteral("Mine"));
        // The catalog records each key it is asked for; the single lookup with en, against he in
        // the first test, shows that the key follows the board's language.
        QCOMPARE(f.catalog.pathLookups, QStringList{"bread|noun|en"});
        QCOMPARE(f.tilesOf(id).size(), std::size_t(1));
    }

    // A failed write of the tiles leaves no half-made board behind.
    void aFailedImportLeavesNoBoard() {
        BoardSetFixture f;
        NeutralTextLanguage neutral;
        // Only the tile repository is wrapped, so the board itself is written through the real
        // store and must be gone afterwards.
        FailingTileWrites failing(f.store.tiles());
        ImportedBoardWriter writer(f.store.boards(), failing, f.catalog, *f.overrides, neutral, f.uuids,
                                   f.store.clock());
        ImportedBoard imported{
            .name = "x", .gridColumns = 2, .gridRows = 1, .tiles = {tile("a", 0, 0), tile("b", 1, 0)}};
        // create passes the tile failure on to its caller, and no live board is left from the
        // attempt.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(writer.create(imported, screenBoard())));
        QVERIFY(f.liveBoards().empty());
    }
};

QTEST_MAIN(TestImportedBoardWriter)
#include "test_imported_board_writer.moc"
