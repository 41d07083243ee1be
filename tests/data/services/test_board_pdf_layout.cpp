/*
 * Unit tests for the board-to-PDF layout. Each test builds a board and tiles with small factory
 * helpers, runs layoutBoardPdf through layOut, and checks the pages, cell sizes and per-tile boxes
 * in page points. Data-driven slots pair a _data method that adds rows with a test method that
 * fetches them, so each row runs the check once. The tests also pin the free helpers
 * boardPdfFontSize and fitBoardPdfPicture, the static folder path and colour helpers of
 * BoardPdfPainter, and the exceptions thrown for grids that cannot be printed. Expected boxes are
 * rebuilt by hand from the page margin of 20, the cell gap of 4 and a content inset of 2.
 */
#include <QtTest>

#include "core/utils/neutral_text_language.h"
#include "data/services/board_pdf_exception.h"
#include "data/services/board_pdf_layout.h"
#include "data/services/board_pdf_painter.h"

// These declarations let QTest keep the custom types and the optional scale in data rows and read
// them back with QFETCH; addColumn does not compile for types without them.
Q_DECLARE_METATYPE(tovaka::TileEntity)
Q_DECLARE_METATYPE(tovaka::TileDisplayMode)
Q_DECLARE_METATYPE(tovaka::BoardPdfException::Reason)
Q_DECLARE_METATYPE(std::optional<double>)

using namespace tovaka;
using namespace tovaka::board_pdf;

namespace {

// Content area size is the page less one margin on each side; cell widths and heights below are
// derived from it.
constexpr qreal kContentWidth = kPageWidth - 2 * kPageMargin;    // 801.89
constexpr qreal kContentHeight = kPageHeight - 2 * kPageMargin;  // 555.28

// Builds a board with the fixed id "board" and default timestamps. Visible and core default to 0,
// which the tests rely on to get one page holding every column and no core band.
BoardEntity board(const QString& name, int columns, int rows, int visible = 0, int core = 0) {
    return BoardEntity{.id = QStringLiteral("board"),
                       .name = name,
                       .gridColumns = columns,
                       .gridRows = rows,
                       .visibleColumns = visible,
                       .corePackColumns = core,
                       .createdAt = Timestamp(),
                       .updatedAt = Timestamp()};
}

// Builds a noun tile with a custom image on the board made by board(). Spans default to 1, and
// column and row are zero based, as the box expectations below assume.
TileEntity tile(const QString& id, const QString& word, int column, int row, int columnSpan = 1, int rowSpan = 1) {
    return TileEntity{.id = id,
                      .boardId = QStringLiteral("board"),
                      .wordHebrew = word,
                      .wordCategory = WordCategory::noun,
                      .imageSource = ImageSource::custom,
                      .gridColumn = column,
                      .gridRow = row,
                      .gridColumnSpan = columnSpan,
                      .gridRowSpan = rowSpan,
                      .createdAt = Timestamp(),
                      .updatedAt = Timestamp()};
}

// The pictures map holds each tile id's picture size, and a tile absent from it behaves as one
// whose picture did not load. Scale is the picture scale multiplied into each tile's picture
// factor, as pictureScaleTimesTileScale checks.
BoardPdfLayout layOut(const BoardEntity& b, const QList<TileEntity>& tiles, const QHash<QString, QSizeF>& pictures = {},
                      qreal scale = 1) {
    const NeutralTextLanguage neutral;
    return layoutBoardPdf(b, tiles, pictures, scale, neutral);
}

// Compares with an absolute tolerance of 1e-6, enough for sums of a few products of point values.
bool near(qreal a, qreal b) { return std::abs(a - b) < 1e-6; }
bool near(const QRectF& a, const QRectF& b) {
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}
// Formats a rectangle as "x,y wxh" for QVERIFY2 failure messages.
QByteArray text(const QRectF& r) {
    return QByteArray::number(r.x()) + "," + QByteArray::number(r.y()) + " " + QByteArray::number(r.width()) + "x" +
           QByteArray::number(r.height());
}

// Finds the placement of the tile with the given id on one page by linear search. Returns null
// when the tile does not reach that page. The pointer points into layout, so it is valid only
// while that layout lives.
const BoardPdfTilePlacement* placementOf(const BoardPdfLayout& layout, int page, const QString& id) {
    for (const BoardPdfTilePlacement& placement : layout.pages[page].tiles) {
        // tileIndex indexes layout.tiles, not the input list, because tiles that are not printed
        // are dropped from it.
        if (layout.tiles[placement.tileIndex].id == id) return &placement;
    }
    return nullptr;
}

}  // namespace

// Each private slot is one test. Qt Test first runs a slot's _data partner when it exists, then
// calls the slot once per row.
class TestBoardPdfLayout : public QObject {
    Q_OBJECT

private slots:
    // Each row gives grid columns, visible columns per page and the expected page widths. A
    // visible count of 0, a negative one, or one not below the grid width yields one page with all
    // columns. Otherwise pages hold the visible count each, with a shorter last page: 7 columns at
    // 3 give 3, 3, 1.
    void pagesByVisibleColumns_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("visible");
        QTest::addColumn<QList<int>>("columnsPerPage");
        QTest::newRow("8 by 4") << 8 << 4 << QList<int>{4, 4};
        QTest::newRow("8, visible 0") << 8 << 0 << QList<int>{8};
        QTest::newRow("8, visible 8") << 8 << 8 << QList<int>{8};
        QTest::newRow("8, visible 12") << 8 << 12 << QList<int>{8};
        QTest::newRow("8, visible -1") << 8 << -1 << QList<int>{8};
        QTest::newRow("7 by 3, last short") << 7 << 3 << QList<int>{3, 3, 1};
        QTest::newRow("1 column") << 1 << 1 << QList<int>{1};
    }
    void pagesByVisibleColumns() {
        QFETCH(int, columns);
        QFETCH(int, visible);
        QFETCH(QList<int>, columnsPerPage);
        const BoardPdfLayout layout = layOut(board(QStringLiteral("Board"), columns, 3, visible), {});
        QCOMPARE(layout.pages.size(), columnsPerPage.size());
        // Pages cover consecutive columns, so each page's first column is the running sum of
        // earlier counts: 0, 3, 6 in the 7-by-3 row.
        int first = 0;
        for (qsizetype i = 0; i < layout.pages.size(); ++i) {
            const BoardPdfPage& page = layout.pages[i];
            QCOMPARE(page.firstColumn, first);
            QCOMPARE(page.columnCount, columnsPerPage[i]);
            const int count = columnsPerPage[i];
            // Each page splits the full content width among its own columns, so the one-column
            // last page of the 7-by-3 row gets a cell as wide as the whole content area.
            QVERIFY(near(page.cellWidth, (kContentWidth - (count - 1) * kCellGap) / count));
            first += count;
        }
        // Cell height is shared by all pages: the 3 rows share the content height less 2 gaps.
        QVERIFY(near(layout.cellHeight, (kContentHeight - 2 * kCellGap) / 3));
        QCOMPARE(layout.contentArea, QRectF(20, 20, kContentWidth, kContentHeight));
    }

    // Boxes in page points: left-to-right and right-to-left placement, spans cut at the page edge.
    void tileBoxes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("visible");
        QTest::addColumn<TileEntity>("tile");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("slot");  // cell index from the left of the page
        QTest::addColumn<int>("span");
        QTest::addColumn<int>("rowSpan");

        // The tile words are empty here, so the board name alone decides the direction.
        const QString english = QStringLiteral("Food");
        const QString hebrew = QStringLiteral("אוכל");
        QTest::newRow("en column 0") << english << 4 << tile("t", "", 0, 0) << 0 << 0 << 1 << 1;
        // Right to left mirrors columns within the page: column 0 of a 4-column page sits in slot
        // 3.
        QTest::newRow("he column 0 at the right") << hebrew << 4 << tile("t", "", 0, 0) << 0 << 3 << 1 << 1;
        // With 4 visible columns, a 2-wide tile at column 3 is cut at the page edge. It gets one
        // cell in slot 3 on page 0 and one cell in slot 0 on page 1.
        QTest::newRow("en span 2 at 3, first page") << english << 4 << tile("t", "", 3, 1, 2) << 0 << 3 << 1 << 1;
        QTest::newRow("en span 2 at 3, second page") << english << 4 << tile("t", "", 3, 1, 2) << 1 << 0 << 1 << 1;
        // Mirrored, the cut halves swap sides: column 3 is slot 0 on page 0, and column 4 is slot
        // 3 on page 1.
        QTest::newRow("he span 2 at 3, first page") << hebrew << 4 << tile("t", "", 3, 1, 2) << 0 << 0 << 1 << 1;
        QTest::newRow("he span 2 at 3, second page") << hebrew << 4 << tile("t", "", 3, 1, 2) << 1 << 3 << 1 << 1;
        // Page 1 holds columns 4 to 7. Columns 5 to 7 mirror to slots 2 to 0, so the box starts at
        // slot 0 and keeps all 3 cells.
        QTest::newRow("he span 3 at 5") << hebrew << 4 << tile("t", "", 5, 0, 3) << 1 << 0 << 3 << 1;
        // Visible 0 gives one 8-column page, so a span of 20 from column 6 is cut to the 2 columns
        // left. Likewise, a row span of 9 from row 1 of 3 rows becomes 2.
        QTest::newRow("span clamped to the grid") << english << 0 << tile("t", "", 6, 0, 20) << 0 << 6 << 2 << 1;
        QTest::newRow("row span clamped to the grid") << english << 0 << tile("t", "", 0, 1, 1, 9) << 0 << 0 << 1 << 2;
        // Spans of 0 are treated as 1, not as an empty box.
        QTest::newRow("zero spans count as 1") << english << 0 << tile("t", "", 2, 2, 0, 0) << 0 << 2 << 1 << 1;
    }
    void tileBoxes() {
        QFETCH(QString, name);
        QFETCH(int, visible);
        QFETCH(TileEntity, tile);
        QFETCH(int, page);
        QFETCH(int, slot);
        QFETCH(int, span);
        QFETCH(int, rowSpan);
        const BoardPdfLayout layout = layOut(board(name, 8, 3, visible), {tile});
        const BoardPdfTilePlacement* placement = placementOf(layout, page, tile.id);
        QVERIFY(placement);
        QCOMPARE(placement->columnSpan, span);
        QCOMPARE(placement->rowSpan, rowSpan);
        const qreal cell = layout.pages[page].cellWidth;
        const qreal cellHeight = layout.cellHeight;
        // The left edge is the margin of 20 plus slot times cell and gap. A span adds its inner
        // gaps, so span 3 is 3 cells plus 8 points.
        const QRectF expected(20 + slot * (cell + 4), 20 + tile.gridRow * (cellHeight + 4),
                              cell * span + (span - 1) * 4, cellHeight * rowSpan + (rowSpan - 1) * 4);
        QVERIFY2(near(placement->box, expected), text(placement->box) + " != " + text(expected));
        // A plain tile's content box is its box inset by 2 on every side; folder tiles inset
        // further, as folderContentInsets shows.
        QVERIFY(near(placement->contentBox, expected.adjusted(2, 2, -2, -2)));
    }

    void tilesOnPages() {
        // Tile b at column 3 spans 2 and so crosses the page break at 4 columns. It is placed on
        // both pages, and each page counts 2 placements.
        const QList<TileEntity> tiles{tile("a", "", 0, 0), tile("b", "", 3, 0, 2), tile("c", "", 7, 2)};
        const BoardPdfLayout layout = layOut(board(QStringLiteral("Food"), 8, 3, 4), tiles);
        QCOMPARE(layout.pages[0].tiles.size(), 2);
        QCOMPARE(layout.pages[1].tiles.size(), 2);
        QVERIFY(placementOf(layout, 0, "a") && placementOf(layout, 0, "b"));
        QVERIFY(placementOf(layout, 1, "b") && placementOf(layout, 1, "c"));
    }

    void direction_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("direction");
        QTest::newRow("hebrew") << QStringLiteral("אוכל") << QStringList{"לחם", "מים"} << int(Qt::RightToLeft);
        QTest::newRow("arabic") << QStringLiteral("طعام") << QStringList{"خبز", "ماء"} << int(Qt::RightToLeft);
        QTest::newRow("english") << QStringLiteral("Food") << QStringList{"bread", "water"} << int(Qt::LeftToRight);
        // Tile words count toward the direction: an English name with three Hebrew words still
        // gives right to left.
        QTest::newRow("english name, hebrew words")
            << QStringLiteral("Food") << QStringList{"לחם", "מים", "שלום"} << int(Qt::RightToLeft);
    }
    void direction() {
        QFETCH(QString, name);
        QFETCH(QStringList, words);
        QFETCH(int, direction);
        QList<TileEntity> tiles;
        // Each word gets its own column in row 0, so the 4-column grid holds up to 4 words.
        for (int i = 0; i < words.size(); ++i) tiles.append(tile(QString::number(i), words[i], i, 0));
        QCOMPARE(int(layOut(board(name, 4, 2), tiles).direction), direction);
    }

    // Core columns form a band on the first page only, at the reading start: left for left to
    // right and right for right to left.
    void coreBand_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("core");
        QTest::addColumn<bool>("atRight");
        QTest::newRow("english, 1 core column") << QStringLiteral("Food") << 1 << false;
        QTest::newRow("hebrew, 1 core column") << QStringLiteral("אוכל") << 1 << true;
        QTest::newRow("hebrew, 2 core columns") << QStringLiteral("אוכל") << 2 << true;
        QTest::newRow("no core columns") << QStringLiteral("אוכל") << 0 << true;
    }
    void coreBand() {
        QFETCH(QString, name);
        QFETCH(int, core);
        QFETCH(bool, atRight);
        const BoardPdfLayout layout = layOut(board(name, 8, 3, 4, core), {});
        QCOMPARE(layout.pages.size(), 2);
        QVERIFY(!layout.pages[1].coreBand);
        // With no core columns neither page has a band, and the atRight value is not used.
        if (core == 0) {
            QVERIFY(!layout.pages[0].coreBand);
            return;
        }
        QVERIFY(layout.pages[0].coreBand);
        const qreal cell = layout.pages[0].cellWidth;
        // The band covers the core cells with their inner gaps plus 2 and runs the full content
        // height. For 2 core columns that is 2 cells, one gap of 4, and 2.
        const qreal width = core * cell + (core - 1) * 4 + 2;
        const qreal left = atRight ? 20 + kContentWidth - width : 20;
        QVERIFY(near(*layout.pages[0].coreBand, QRectF(left, 20, width, kContentHeight)));
    }

    // Each row gives a box size, whether a picture shares the box, and the font size in points.
    // The picture lowers the size only for the 60x40 box (7.2 against 10.0); 200x200 gives 24 and
    // 20x20 gives 6 either way.
    void fontSize_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("60x40 with picture") << QSizeF(60, 40) << true << 7.2;
        QTest::newRow("60x40 without") << QSizeF(60, 40) << false << 10.0;
        QTest::newRow("200x200 with picture") << QSizeF(200, 200) << true << 24.0;
        QTest::newRow("200x200 without") << QSizeF(200, 200) << false << 24.0;
        QTest::newRow("20x20 with picture") << QSizeF(20, 20) << true << 6.0;
        QTest::newRow("20x20 without") << QSizeF(20, 20) << false << 6.0;
    }
    void fontSize() {
        QFETCH(QSizeF, size);
        QFETCH(bool, picture);
        QFETCH(qreal, expected);
        QVERIFY(near(boardPdfFontSize(size, picture), expected));
    }

    // Which of word and picture a tile shows, and where.
    void content_data() {
        QTest::addColumn<TileDisplayMode>("mode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hasPicture");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("label");
        QTest::addColumn<bool>("pictureShown");
        QTest::newRow("both") << TileDisplayMode::pictureAndWord << "p.png" << true << "word" << true << true;
        QTest::newRow("both, picture failed")
            << TileDisplayMode::pictureAndWord << "p.png" << false << "word" << true << false;
        QTest::newRow("word only") << TileDisplayMode::wordOnly << "p.png" << true << "word" << true << false;
        QTest::newRow("picture only") << TileDisplayMode::pictureOnly << "p.png" << true << "word" << false << true;
        // pictureOnly with a path whose picture did not load draws neither word nor picture.
        // Without a path, the following row shows it falls back to the word.
        QTest::newRow("picture only, failed with a path: empty shape")
            << TileDisplayMode::pictureOnly << "p.png" << false << "word" << false << false;
        QTest::newRow("picture only, no path: the word")
            << TileDisplayMode::pictureOnly << "" << false << "word" << true << false;
        // An empty word drops the label, so the picture takes the whole content box.
        QTest::newRow("empty word") << TileDisplayMode::pictureAndWord << "p.png" << true << "" << false << true;
    }
    void content() {
        QFETCH(TileDisplayMode, mode);
        QFETCH(QString, path);
        QFETCH(bool, hasPicture);
        QFETCH(QString, word);
        QFETCH(bool, label);
        QFETCH(bool, pictureShown);
        TileEntity t = tile("t", word, 0, 0);
        t.imagePath = path;
        t.displayMode = mode;
        QHash<QString, QSizeF> pictures;
        // The picture entry is keyed by tile id; leaving it out makes the layout treat the picture
        // as not loaded.
        if (hasPicture) pictures.insert("t", QSizeF(100, 50));
        const BoardPdfLayout layout = layOut(board(QStringLiteral("Food"), 4, 4), {t}, pictures);
        const BoardPdfTilePlacement& p = layout.pages[0].tiles[0];
        // A null rectangle marks a part that is not drawn.
        QCOMPARE(!p.labelBox.isNull(), label);
        QCOMPARE(!p.pictureArea.isNull(), pictureShown);
        // Font size follows whether the picture is actually shown, not the display mode, so a
        // failed picture gets the word-only size.
        QVERIFY(near(p.fontSize, boardPdfFontSize(p.box.size(), pictureShown)));
        if (label && pictureShown) {
            // With both parts shown, the label takes the top 2.4 font sizes of the content box. A
            // 2-point gap follows, then the picture runs to the bottom.
            QVERIFY(near(p.labelBox, QRectF(p.contentBox.topLeft(), QSizeF(p.contentBox.width(), 2.4 * p.fontSize))));
            QVERIFY(near(p.pictureArea.top(), p.labelBox.bottom() + 2));
            QVERIFY(near(p.pictureArea.bottom(), p.contentBox.bottom()));
        } else if (label) {
            QVERIFY(near(p.labelBox, p.contentBox));
        } else if (pictureShown) {
            QVERIFY(near(p.pictureArea, p.contentBox));
        }
    }

    // The board's display mode applies to tile t, built without a mode of its own, while own's own
    // mode wins. So only own keeps its picture area.
    void boardDisplayModeApplies() {
        BoardEntity b = board(QStringLiteral("Food"), 4, 4);
        b.tileDisplayMode = TileDisplayMode::wordOnly;
        TileEntity own = tile("own", "a", 0, 0);
        own.displayMode = TileDisplayMode::pictureAndWord;
        const BoardPdfLayout layout =
            layOut(b, {tile("t", "b", 1, 0), own}, {{"t", QSizeF(1, 1)}, {"own", QSizeF(1, 1)}});
        // Placements follow input order here, not column order: t comes first even though own sits
        // at column 0.
        QVERIFY(layout.pages[0].tiles[0].pictureArea.isNull());
        QVERIFY(!layout.pages[0].tiles[1].pictureArea.isNull());
    }

    // Pictures keep their aspect ratio inside the area, top-aligned and centred horizontally. They
    // are then scaled by the factor about the centre of the fitted rectangle.
    void pictureFit_data() {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("wide picture, at the top")
            << QSizeF(200, 100) << QRectF(10, 10, 100, 100) << 1.0 << QRectF(10, 10, 100, 50);
        QTest::newRow("tall picture, centred")
            << QSizeF(50, 100) << QRectF(10, 10, 100, 100) << 1.0 << QRectF(35, 10, 50, 100);
        QTest::newRow("scaled about its centre")
            << QSizeF(100, 100) << QRectF(0, 0, 100, 100) << 1.5 << QRectF(-25, -25, 150, 150);
        // The fit of 100x50 at (10,10) has its centre at (60,35), so halving gives 50x25 at
        // (35,22.5).
        QTest::newRow("halved") << QSizeF(200, 100) << QRectF(10, 10, 100, 100) << 0.5 << QRectF(35, 22.5, 50, 25);
        // A factor of 0 or NaN leaves the fit unscaled.
        QTest::newRow("no factor counts as 1")
            << QSizeF(200, 100) << QRectF(10, 10, 100, 100) << 0.0 << QRectF(10, 10, 100, 50);
        QTest::newRow("NaN counts as 1") << QSizeF(200, 100) << QRectF(10, 10, 100, 100) << qQNaN()
                                         << QRectF(10, 10, 100, 50);
    }
    void pictureFit() {
        QFETCH(QSizeF, picture);
        QFETCH(QRectF, area);
        QFETCH(qreal, factor);
        QFETCH(QRectF, expected);
        const QRectF fitted = fitBoardPdfPicture(picture, area, factor);
        QVERIFY2(near(fitted, expected), text(fitted));
    }

    // The expected factor is the layout's picture scale times the tile's imageScale, or the
    // board's defaultImageScale when the tile has none. The tile's 0.5 overrides the board's 2.0,
    // and 1.5 times 0.5 gives 0.75.
    void pictureScaleTimesTileScale_data() {
        QTest::addColumn<qreal>("pictureScale");
        QTest::addColumn<std::optional<double>>("tileScale");
        QTest::addColumn<double>("boardScale");
        QTest::addColumn<qreal>("factor");
        QTest::newRow("tile's own") << 1.0 << std::optional<double>(0.5) << 2.0 << 0.5;
        QTest::newRow("board's default") << 1.0 << std::optional<double>() << 0.8 << 0.8;
        QTest::newRow("user's scale on top") << 1.5 << std::optional<double>(0.5) << 1.0 << 0.75;
    }
    void pictureScaleTimesTileScale() {
        QFETCH(qreal, pictureScale);
        QFETCH(std::optional<double>, tileScale);
        QFETCH(double, boardScale);
        QFETCH(qreal, factor);
        BoardEntity b = board(QStringLiteral("Food"), 4, 4);
        b.defaultImageScale = boardScale;
        TileEntity t = tile("t", "", 0, 0);
        t.imageScale = tileScale;
        const BoardPdfLayout layout = layOut(b, {t}, {{"t", QSizeF(10, 10)}}, pictureScale);
        const BoardPdfTilePlacement& p = layout.pages[0].tiles[0];
        QVERIFY(near(p.pictureRect, fitBoardPdfPicture(QSizeF(10, 10), p.pictureArea, factor)));
    }

    // Folder tiles inset the content box by a share of the box on top of the usual 2. That is 6%
    // of the width on the left, 18% of the height on top, and 2% on the right and bottom.
    void folderContentInsets() {
        BoardEntity b = board(QStringLiteral("Food"), 4, 4);
        b.defaultTileShape = TileShape::folder;
        const BoardPdfLayout layout = layOut(b, {tile("t", "x", 0, 0)});
        const BoardPdfTilePlacement& p = layout.pages[0].tiles[0];
        const QRectF box = p.box;
        const QRectF expected = box.adjusted(0.06 * box.width() + 2, 0.18 * box.height() + 2, -0.02 * box.width() - 2,
                                             -0.02 * box.height() - 2);
        QVERIFY2(near(p.contentBox, expected), text(p.contentBox));
    }

    void folderDrawing() {
        const QRectF box(10, 20, 200, 100);
        // The body outline fills the box exactly, while the front starts 14% of the height lower.
        // For a 100-high box at y 20, that is a top of 34 and a height of 86.
        QVERIFY(near(BoardPdfPainter::folderBodyPath(box).boundingRect(), box));
        const QRectF front = BoardPdfPainter::folderFrontPath(box).boundingRect();
        QVERIFY2(near(front, QRectF(10, 34, 200, 86)), text(front));
        // The tab is at the top left: the top edge right of it lies 8 % lower.
        const QPainterPath body = BoardPdfPainter::folderBodyPath(box);
        // Points 2 and 4 below the top are tested: inside the tab at 20% of the width, but outside
        // at 70%, where the edge drops by 8. A point 10 below at 70% is inside.
        QVERIFY(body.contains(QPointF(10 + 0.2 * 200, 20 + 2)));
        QVERIFY(!body.contains(QPointF(10 + 0.7 * 200, 20 + 4)));
        QVERIFY(body.contains(QPointF(10 + 0.7 * 200, 20 + 10)));
        // The front colour lifts black to an 18% grey and leaves white unchanged.
        QCOMPARE(BoardPdfPainter::folderFrontColor(QColor(0, 0, 0)), QColor::fromRgbF(0.18f, 0.18f, 0.18f));
        QCOMPARE(BoardPdfPainter::folderFrontColor(QColor(255, 255, 255)), QColor(255, 255, 255));
    }

    // Deleted tiles, dynamic-row tiles and a tile at row 4 of a 4-row grid are dropped from
    // layout.tiles, so only right and kept remain there.
    void notPrinted() {
        TileEntity deleted = tile("deleted", "", 0, 0);
        deleted.deletedAt = Timestamp();
        TileEntity dynamic = tile("dynamic", "", 1, 0);
        dynamic.isDynamicRow = true;
        const QList<TileEntity> tiles{deleted, dynamic, tile("outside", "", 0, 4), tile("right", "", 9, 0),
                                      tile("kept", "", 2, 3)};
        const BoardPdfLayout layout = layOut(board(QStringLiteral("Food"), 4, 4), tiles);
        // The tile right of the grid is kept but lands on no page.
        QCOMPARE(layout.tiles.size(), 2);
        QCOMPARE(layout.pages.size(), 1);
        QCOMPARE(layout.pages[0].tiles.size(), 1);
        // The id is read through layout.tiles because tileIndex refers to that list, not to the
        // input.
        QCOMPARE(layout.tiles[layout.pages[0].tiles[0].tileIndex].id, QStringLiteral("kept"));
    }

    // An empty board still gets all its pages and the core band on the first one: 6 columns at 3
    // visible give 2 pages.
    void emptyBoardHasBandOnly() {
        const BoardPdfLayout layout = layOut(board(QStringLiteral("Food"), 6, 2, 3, 1), {});
        QCOMPARE(layout.pages.size(), 2);
        QVERIFY(layout.pages[0].coreBand);
        QVERIFY(layout.pages[0].tiles.isEmpty() && layout.pages[1].tiles.isEmpty());
    }

    // Grids with no columns or no rows, including negative counts, are refused as empty. 200 rows
    // or 300 columns are refused as too large to print.
    void unprintableGridRefused_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("visible");
        QTest::addColumn<BoardPdfException::Reason>("reason");
        QTest::newRow("no columns") << 0 << 4 << 0 << BoardPdfException::Reason::emptyGrid;
        QTest::newRow("no rows") << 4 << 0 << 0 << BoardPdfException::Reason::emptyGrid;
        QTest::newRow("negative") << -3 << 4 << 0 << BoardPdfException::Reason::emptyGrid;
        QTest::newRow("rows without room") << 4 << 200 << 0 << BoardPdfException::Reason::gridTooLarge;
        QTest::newRow("columns without room") << 300 << 4 << 0 << BoardPdfException::Reason::gridTooLarge;
    }
    void unprintableGridRefused() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, visible);
        QFETCH(BoardPdfException::Reason, reason);
        try {
            layOut(board(QStringLiteral("Food"), columns, rows, visible), {tile("t", "", 0, 0)});
            // Reaching this line means layOut returned instead of throwing.
            QFAIL("not refused");
        } catch (const BoardPdfException& error) {
            QCOMPARE(error.reason(), reason);
            // Besides the reason, the exception's message must mention PDF export.
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("PDF export")));
        }
    }
};

// Runs the tests without creating a GUI application. The moc include below is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBoardPdfLayout)
#include "test_board_pdf_layout.moc"
