/*
 * Checks the service that turns multi-add drafts (catalog pictograms or photos, each with an
 * optional word) into new tiles on a board grid. The helpers build the tiles already on the board,
 * the two kinds of draft, and a build input whose id generator counts up as "new-0", "new-1" and
 * so on. The tests cover where new tiles land among the occupied cells, and what happens to drafts
 * that find no free cell. They also cover which draft fields carry into each tile, and how sort
 * orders continue from the board's highest one.
 */
#include <QTest>

#include "domain/services/multi_add_placement.h"

using namespace tovaka;

namespace {

// One fixed instant shared by the existing tiles and the build input, so a built tile's createdAt
// can be compared exactly.
const Timestamp kAt = Timestamp::fromSecondsSinceEpoch(1705314600);

// A tile already on board "b" that covers the rectangle starting at (column, row) with the given
// spans. Its word is its id, so tiles stay distinct. The dynamicRow flag sets the marker that the
// placement test expects not to block a cell.
TileEntity existing(const QString& id, int column, int row, int columnSpan = 1, int rowSpan = 1,
                    bool dynamicRow = false) {
    TileEntity tile{.id = id,
                    .boardId = QStringLiteral("b"),
                    .wordHebrew = id,
                    .wordCategory = WordCategory::noun,
                    .createdAt = kAt,
                    .updatedAt = kAt};
    tile.gridColumn = column;
    tile.gridRow = row;
    tile.gridColumnSpan = columnSpan;
    tile.gridRowSpan = rowSpan;
    tile.isDynamicRow = dynamicRow;
    return tile;
}

// A catalog draft whose image path is built from the catalog number, so 7 gives "pictos/7.png".
// Without an own id set, its pick key falls back to "arasaac:7".
MultiAddDraft symbol(const QString& id, const QString& word, int arasaacId) {
    return MultiAddDraft{.id = id,
                         .imagePath = QStringLiteral("pictos/%1.png").arg(arasaacId),
                         .imageSource = ImageSource::arasaac,
                         .arasaacId = arasaacId,
                         .word = word};
}

// A custom-image draft with path "images/<id>.jpg" and, by default, an empty word, so the tile
// built from it has no word.
MultiAddDraft photo(const QString& id, const QString& word = {}) {
    return MultiAddDraft{.id = id,
                         .imagePath = QStringLiteral("images/%1.jpg").arg(id),
                         .imageSource = ImageSource::custom,
                         .word = word};
}

// Defaults to a 4 by 3 grid, and to a highest sort order of -1 for a board with no tiles.
MultiAddPlacement::BuildInput input(std::vector<MultiAddDraft> drafts, std::vector<TileEntity> survivors,
                                    int columns = 4, int rows = 3, int maxSortOrder = -1) {
    // A shared counter lets the by-value capture stay const while still counting. Copies of the
    // generator then continue one sequence rather than each restarting at 0.
    auto counter = std::make_shared<int>(0);
    return {.boardId = QStringLiteral("b"),
            .columns = columns,
            .rows = rows,
            .drafts = std::move(drafts),
            .maxSortOrder = maxSortOrder,
            .newTileId = [counter] { return QStringLiteral("new-%1").arg((*counter)++); },
            .now = kAt,
            .survivors = std::move(survivors)};
}

// Top-left cells in result order, so one comparison checks both the positions and the order in
// which drafts were placed.
QList<QPoint> cellsOf(const std::vector<TileEntity>& tiles) {
    QList<QPoint> cells;
    for (const TileEntity& tile : tiles) cells.append(QPoint(tile.gridColumn, tile.gridRow));
    return cells;
}

}  // namespace

class TestMultiAddPlacement : public QObject {
    Q_OBJECT

private slots:
    // An own id wins over a catalog id, and a catalog id wins over the image path. A photo has
    // neither id, so its key is its path.
    void pickKeyPrefersOwnIdThenCatalogIdThenPath() {
        MultiAddDraft both = symbol(QStringLiteral("d1"), QStringLiteral("dog"), 7);
        both.tovakaId = 12;
        QCOMPARE(both.pickKey(), QStringLiteral("tovaka:12"));
        QCOMPARE(symbol(QStringLiteral("d2"), QStringLiteral("cat"), 7).pickKey(), QStringLiteral("arasaac:7"));
        QCOMPARE(photo(QStringLiteral("p")).pickKey(), QStringLiteral("images/p.jpg"));
    }

    // The first argument replaces the word, or keeps it when it is nullopt. Leaving out the second
    // argument keeps the category, nullptr clears it, and a value replaces it.
    void copyWithKeepsClearsOrSetsTheCategory() {
        MultiAddDraft draft = symbol(QStringLiteral("d"), QStringLiteral("run"), 1);
        draft.category = WordCategory::verb;
        QCOMPARE(draft.copyWith(QStringLiteral("walk")).category, std::optional(WordCategory::verb));
        QCOMPARE(draft.copyWith(QStringLiteral("walk")).word, QStringLiteral("walk"));
        QCOMPARE(draft.copyWith(std::nullopt, nullptr).category, std::nullopt);
        QCOMPARE(draft.copyWith(std::nullopt, WordCategory::emotion).category, std::optional(WordCategory::emotion));
        QCOMPARE(draft.copyWith(std::nullopt, WordCategory::emotion).word, QStringLiteral("run"));
    }

    void newTilesFillFreeCellsInReadingOrder() {
        // A 2-wide tile across (0,0)-(1,0), a tile at (3,0), a tile marked for deletion is simply absent, and a
        // dynamic-row tile at (2,0) that must not block its cell.
        const std::vector<TileEntity> survivors{existing(QStringLiteral("wide"), 0, 0, 2, 1),
                                                existing(QStringLiteral("end"), 3, 0),
                                                existing(QStringLiteral("row"), 2, 0, 1, 1, true)};
        const auto tiles = MultiAddPlacement::buildTiles(
            input({symbol(QStringLiteral("a"), QStringLiteral("a"), 1),
                   symbol(QStringLiteral("b"), QStringLiteral("b"), 2), photo(QStringLiteral("c"))},
                  survivors));
        // Row 0 of the 4-wide grid has cells 0 and 1 taken by "wide" and cell 3 by "end". Cell 2
        // is held only by the dynamic-row tile, so the first draft lands there and the next two
        // wrap to row 1.
        QCOMPARE(cellsOf(tiles), (QList<QPoint>{{2, 0}, {0, 1}, {1, 1}}));
    }

    void draftsBeyondTheFreeCellsAreLeftOut() {
        std::vector<TileEntity> full;
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 2; ++r) full.push_back(existing(QStringLiteral("t%1%2").arg(c).arg(r), c, r));
        full.pop_back();  // one free cell: (1,1)
        const auto tiles =
            MultiAddPlacement::buildTiles(input({photo(QStringLiteral("x")), photo(QStringLiteral("y"))}, full, 2, 2));
        // The second draft is dropped rather than placed off the grid or failing the build.
        QCOMPARE(tiles.size(), std::size_t(1));
        QCOMPARE(cellsOf(tiles), (QList<QPoint>{{1, 1}}));
        // With one free cell in the 2 by 2 grid, two drafts leave one over and a single draft
        // leaves none.
        QCOMPARE(MultiAddPlacement::overflowCount(MultiAddPlacement::referenceOccupancy(full), 2, 2, 2), 1);
        QCOMPARE(MultiAddPlacement::overflowCount(MultiAddPlacement::referenceOccupancy(full), 2, 2, 1), 0);
    }

    void builtFieldsFollowTheDraft() {
        MultiAddDraft spaced = symbol(QStringLiteral("a"), QStringLiteral("  dog "), 5);
        spaced.category = WordCategory::person;
        MultiAddDraft blank = photo(QStringLiteral("p"), QStringLiteral("   "));
        MultiAddDraft emptyDraft{.id = QStringLiteral("e"), .word = QStringLiteral(" ")};
        // The highest sort order is 6, so the first built tile gets 7.
        auto in = input({spaced, emptyDraft, blank}, {}, 4, 3, 6);
        in.nikudByDraftId.insert(QStringLiteral("a"), QStringLiteral("dóg"));
        const auto tiles = MultiAddPlacement::buildTiles(in);
        // It has no image and a word that is only blanks.
        QCOMPARE(tiles.size(), std::size_t(2));  // the empty draft makes no tile

        const TileEntity& word = tiles[0];
        QCOMPARE(word.wordHebrew, QStringLiteral("dog"));
        QCOMPARE(word.wordCategory, WordCategory::person);
        QCOMPARE(word.displayMode, std::nullopt);
        QCOMPARE(word.nikudText, std::optional(QStringLiteral("dóg")));
        QCOMPARE(word.arasaacId, std::optional(5));
        QCOMPARE(word.imageSource, ImageSource::arasaac);
        // The word draft's sort order.
        QCOMPARE(word.sortOrder, 7);
        QCOMPARE(word.source, QStringLiteral("manual"));
        QCOMPARE(word.tileShape, std::optional(TileShape::rounded));
        // The first id the generator hands out.
        QCOMPARE(word.id, QStringLiteral("new-0"));

        const TileEntity& pictureOnly = tiles[1];
        // A word of blanks is trimmed to nothing, so the tile shows only its picture and falls
        // back to the noun category.
        QCOMPARE(pictureOnly.wordHebrew, QString());
        QCOMPARE(pictureOnly.wordCategory, WordCategory::noun);
        QCOMPARE(pictureOnly.displayMode, std::optional(TileDisplayMode::pictureOnly));
        QCOMPARE(pictureOnly.nikudText, std::nullopt);
        QCOMPARE(pictureOnly.imageSource, ImageSource::custom);
        // 8 rather than 9: the skipped empty draft uses up no sort order.
        QCOMPARE(pictureOnly.sortOrder, 8);
        QCOMPARE(pictureOnly.createdAt, kAt);

        MultiAddResult result{.tiles = tiles};
        // Only the tile without a word counts as image-only.
        QCOMPARE(result.imageOnlyCount(), 1);
    }

    void aBoardWithoutTilesStartsSortOrdersAtZero() {
        const auto tiles = MultiAddPlacement::buildTiles(
            input({photo(QStringLiteral("a")), photo(QStringLiteral("b")), photo(QStringLiteral("c"))}, {}));
        // The default highest sort order of -1 makes numbering start at 0.
        QCOMPARE(tiles[0].sortOrder, 0);
        QCOMPARE(tiles[2].sortOrder, 2);
    }
};

QTEST_APPLESS_MAIN(TestMultiAddPlacement)
#include "test_multi_add_placement.moc"
