/*
 * Tests TileGridLayout's pure geometry functions with Qt's data-driven tests. Each `_data` slot
 * builds `TileGridLayoutInput` rows through the small builder helpers in the anonymous namespace,
 * and its matching slot runs `TileGridLayout::compute`, `indicatorsFor` or `scrollTarget` on them.
 * The slots then compare the results within 1e-6. Nothing is shared between rows. Each row builds
 * a fresh input, so rows and slots may run in any order.
 */
#include <QtTest>
#include <limits>

#include "presentation/board/tile_grid_layout.h"

// These registrations let QTest::addColumn and QFETCH carry the input struct and an optional
// double as row data; without them those columns would not compile.
Q_DECLARE_METATYPE(tovaka::TileGridLayoutInput)
Q_DECLARE_METATYPE(std::optional<double>)

using namespace tovaka;

namespace {

// A board of the given grid in an area whose inner part (inside the 8 or 4.8 inset) is innerW × innerH.
TileGridLayoutInput board(int columns, int rows, double innerW, double innerH, bool phone = false) {
    TileGridLayoutInput in;
    // The outer area is the inner size plus an inset on each side (8 on tablet, 4.8 on phone), so
    // board(4, 3, 1000, 616) gives a 1016 × 632 area whose viewport is expected at (8, 8, 1000,
    // 616).
    const double t = phone ? 4.8 : 8;
    in.area = QSizeF(innerW + 2 * t, innerH + 2 * t);
    in.gridColumns = columns;
    in.gridRows = rows;
    // Setting visibleColumns to the full grid width means a plain board never scrolls; withVisible
    // narrows it to make scrolling rows.
    in.visibleColumns = columns;
    in.isPhone = phone;
    return in;
}

// Takes the input by value and returns the changed copy, so builders nest, e.g.
// magnified(withBand(withCells(...))), without touching a shared base.
TileGridLayoutInput withCells(TileGridLayoutInput in, std::vector<TileGridCell> cells) {
    in.cells = std::move(cells);
    return in;
}

TileGridLayoutInput withVisible(TileGridLayoutInput in, int visible) {
    in.visibleColumns = visible;
    return in;
}

// Turning the band on and giving bandRows are one step; passing std::nullopt keeps the band but
// leaves its row basis to the layout, which the rows below expect to be the grid's rows.
TileGridLayoutInput withBand(TileGridLayoutInput in, std::optional<int> bandRows) {
    in.showBand = true;
    in.bandRows = bandRows;
    return in;
}

TileGridLayoutInput magnified(TileGridLayoutInput in) {
    in.magnify = true;
    return in;
}

TileGridLayoutInput rightToLeft(TileGridLayoutInput in) {
    in.direction = Qt::RightToLeft;
    return in;
}

// Row-major list with one 1 × 1 cell per grid position, so the furthest tile sits in the last
// column and row and the content spans the whole grid.
std::vector<TileGridCell> fullGrid(int columns, int rows) {
    std::vector<TileGridCell> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) cells.push_back({c, r, 1, 1});
    return cells;
}

// Expected values such as 616 / 3.0 or 134.24 are not exact in binary, so sizes are compared
// within 1e-6 rather than with ==.
bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

bool near(const QRectF& a, const QRectF& b) {
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}

// Formats a rect for QVERIFY2 failure messages only; it plays no part in any comparison.
QString text(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

// Each test pairs a `_data` slot that declares columns and rows with a slot of the same name that
// fetches one row and checks the computed layout.
class TestTileGridLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One gap and one cell size for the whole board, by grid, band, scrolling and magnifier.
    void sizes_data() {
        // Columns must be added in the same order and with the same types that the sizes slot
        // fetches, or QFETCH fails at run time.
        QTest::addColumn<TileGridLayoutInput>("input");
        QTest::addColumn<double>("columnsAcross");
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("cellWidth");
        QTest::addColumn<double>("cellHeight");
        QTest::addColumn<double>("bandHeight");
        QTest::addColumn<QSizeF>("content");

        // With gap 8 and four columns, the width is (1000 − 3 × 8) / 4 = 244. The height is (616 −
        // 2 × 8) / 3 = 200.
        QTest::newRow("4 x 3 tablet") << board(4, 3, 1000, 616) << 4.0 << 8.0 << 244.0 << 200.0 << 0.0
                                      << QSizeF(1000, 616);
        // The phone gap is 4.8. Across, (390.4 − 3 × 4.8) / 4 = 94, and down, (690.4 − 4 × 4.8) /
        // 5 = 134.24.
        QTest::newRow("phone: density 0.6")
            << board(4, 5, 390.4, 690.4, true) << 4.0 << 4.8 << 94.0 << 134.24 << 0.0 << QSizeF(390.4, 690.4);
        // The gaps together may take at most half the inner width. Four gaps must fit in 40 / 2 =
        // 20, so the gap drops from 8 to 5 and each cell gets (40 − 20) / 5 = 4.
        QTest::newRow("gap limited to half the width")
            << board(5, 1, 40, 600) << 5.0 << 5.0 << 4.0 << 600.0 << 0.0 << QSizeF(40, 600);
        {
            auto in = board(4, 3, 1000, 616);
            // Doubling the spacing scale doubles the gap to 16, so cells shrink to (1000 − 3 × 16)
            // / 4 = 238.
            in.tileSpacingScale = 2;
            QTest::newRow("spacing scale 2")
                << in << 4.0 << 16.0 << 238.0 << (616 - 32) / 3.0 << 0.0 << QSizeF(1000, 616);
            // Reuses the same input with the scale reset. The simple style drops the gap, so four
            // cells share the full 1000 as 250 each.
            in.tileStyle = TileStyle::simple;
            in.tileSpacingScale = 1;
            QTest::newRow("simple style: no gap") << in << 4.0 << 0.0 << 250.0 << 616 / 3.0 << 0.0 << QSizeF(1000, 616);
        }
        // Tiles only within the 4 visible columns: 4 columns fill the width, nothing scrolls.
        QTest::newRow("6 columns, 4 visible, tiles in 0 to 3")
            << withCells(withVisible(board(6, 2, 1000, 600), 4), {{0, 0, 1, 1}, {3, 1, 1, 1}}) << 4.0 << 8.0 << 244.0
            << 296.0 << 0.0 << QSizeF(1000, 600);
        // One more tile in column 5: 4.3 columns fill the width, the content is 6 columns wide.
        QTest::newRow("6 columns, 4 visible, tile in 5")
            << withCells(withVisible(board(6, 2, 886.4, 600), 4), {{0, 0, 1, 1}, {5, 1, 1, 1}}) << 4.3 << 8.0 << 200.0
            << 296.0 << 0.0 << QSizeF(6 * 200 + 5 * 8, 600);
        // Content width follows the furthest column holding a tile, not the grid. A tile in column
        // 4 gives five columns, 5 × 200 + 4 × 8 = 1032.
        QTest::newRow("8 columns, 4 visible, furthest tile in 4: 5 columns of content")
            << withCells(withVisible(board(8, 1, 886.4, 600), 4), {{4, 0, 1, 1}}) << 4.3 << 8.0 << 200.0 << 600.0 << 0.0
            << QSizeF(5 * 200 + 4 * 8, 600);
        // A span running past the grid's last column stretches the content only to the grid's 8
        // columns, not to column 6 + 4.
        QTest::newRow("8 columns, 4 visible, span past the grid: 8 columns of content")
            << withCells(withVisible(board(8, 1, 886.4, 600), 4), {{6, 0, 4, 1}}) << 4.3 << 8.0 << 200.0 << 600.0 << 0.0
            << QSizeF(8 * 200 + 7 * 8, 600);
        // A visible count above the grid's columns falls back to all 4 columns, so nothing
        // scrolls.
        QTest::newRow("visible columns above the grid: all columns")
            << withCells(withVisible(board(4, 3, 1000, 616), 9), {{3, 0, 1, 1}}) << 4.0 << 8.0 << 244.0 << 200.0 << 0.0
            << QSizeF(1000, 616);
        // Zero visible columns is read as all columns, the same as the row above.
        QTest::newRow("visible columns 0: all columns")
            << withCells(withVisible(board(4, 3, 1000, 616), 0), {{3, 0, 1, 1}}) << 4.0 << 8.0 << 244.0 << 200.0 << 0.0
            << QSizeF(1000, 616);

        // bandRows equal to the grid's rows: the band is as high as a row of a 5-row grid, and so is each row.
        QTest::newRow("band, 4 rows, bandRows 4") << withBand(board(4, 4, 1000, 752), 4) << 4.0 << 8.0 << 244.0 << 140.8
                                                  << 140.8 << QSizeF(1000, 4 * 140.8 + 3 * 8);
        // The band's height is a row of a (bandRows + 1)-row grid whose gaps include the two
        // padding gaps: (752 − 4 × 8) / 3 = 240. The four rows share what is left: (752 − 240 − 16
        // − 8 − 3 × 8) / 4 = 116.
        QTest::newRow("band, 4 rows, bandRows 2") << withBand(board(4, 4, 1000, 752), 2) << 4.0 << 8.0 << 244.0 << 116.0
                                                  << 240.0 << QSizeF(1000, 4 * 116 + 3 * 8);
        // A missing bandRows is expected to match bandRows 4 on this 4-row grid: band and rows
        // both 140.8, since 5 × 140.8 + 6 × 8 = 752.
        QTest::newRow("band without bandRows takes the grid's rows")
            << withBand(board(4, 4, 1000, 752), std::nullopt) << 4.0 << 8.0 << 244.0 << 140.8 << 140.8
            << QSizeF(1000, 4 * 140.8 + 3 * 8);
        {
            // On a phone in portrait the band's basis is at most 5 rows; the gap still counts all 8.
            const double u = 4.8;
            // A 5-row basis gives six equal rows with seven gaps (four between rows, two of band
            // padding, one below the band): (690.4 − 7 × 4.8) / 6.
            const double bh = (690.4 - 5 * u - 2 * u) / 6;
            // The eight grid rows split the height left after the padded band and the gap below
            // it, with seven gaps between them.
            const double ch = (690.4 - (2 * u + bh) - u - 7 * u) / 8;
            QTest::newRow("phone band: basis at most 5 rows")
                << withBand(board(4, 8, 390.4, 690.4, true), std::nullopt) << 4.0 << u << 94.0 << ch << bh
                << QSizeF(390.4, 8 * ch + 7 * u);
            // Rows for the gap: the larger of the grid's rows and bandRows, plus the band's row and two gaps.
            const double g = 100.0 / ((9 - 1 + 2) * 2);
            // Band height uses the 9-row basis, (100 − 10 × 5) / 9 ≈ 5.56. The two grid rows then
            // share what remains, about 37.2 each.
            const double bandRow = (100 - 8 * g - 2 * g) / 9;
            const double row = (100 - (2 * g + bandRow) - g - g) / 2;
            QTest::newRow("band gap limited by rows + band + 2 gaps")
                << withBand(board(1, 2, 100, 100), 8) << 1.0 << g << 100.0 << row << bandRow
                << QSizeF(100, 2 * row + g);
        }

        // Magnifier on a phone in portrait: 3 columns and 5 rows fill the area, the content is all 6 x 8 cells.
        {
            const double u = 4.8;
            // Magnified on a portrait phone shows a 3-column by 5-row window. Across, (390.4 − 2 ×
            // 4.8) / 3 ≈ 126.93, and down, (690.4 − 4 × 4.8) / 5 = 134.24.
            const double cw = (390.4 - 2 * u) / 3;
            const double ch = (690.4 - 4 * u) / 5;
            QTest::newRow("magnified 6 x 8 portrait")
                << magnified(withCells(board(6, 8, 390.4, 690.4, true), fullGrid(6, 8))) << 3.0 << u << cw << ch << 0.0
                << QSizeF(6 * cw + 5 * u, 8 * ch + 7 * u);
            // With only one tile near the start, the content stays at the 3 × 5 window instead of
            // the full 6 × 8 grid.
            QTest::newRow("magnified, tiles only near the start: content is the window")
                << magnified(withCells(board(6, 8, 390.4, 690.4, true), {{1, 1, 1, 1}})) << 3.0 << u << cw << ch << 0.0
                << QSizeF(3 * cw + 2 * u, 5 * ch + 4 * u);
            // Magnified with a band counts the band as one more equal row, so six rows share 690.4
            // less seven gaps. The band and each cell get the same height.
            const double chBand = (690.4 - 5 * u - 2 * u) / 6;
            QTest::newRow("magnified portrait with band: divisor rows + 1")
                << magnified(withBand(withCells(board(6, 8, 390.4, 690.4, true), fullGrid(6, 8)), 4)) << 3.0 << u << cw
                << chBand << chBand << QSizeF(6 * cw + 5 * u, 8 * chBand + 7 * u);
        }
        {
            const double u = 4.8;
            const double cw = (690.4 - 4 * u) / 5;
            // Landscape magnified shows five columns. Down, the band counts as half a row: three
            // rows plus 0.5 share 390.4 less five gaps.
            const double ch = (390.4 - 3 * u - 2 * u) / 3.5;
            QTest::newRow("magnified landscape with band: divisor rows + 0.5")
                << magnified(withBand(withCells(board(8, 6, 690.4, 390.4, true), fullGrid(8, 6)), 4)) << 5.0 << u << cw
                << ch << ch << QSizeF(8 * cw + 7 * u, 6 * ch + 5 * u);
            // A grid smaller than the magnifier window shows all of it, so two columns fill the
            // width and content equals the inner area.
            QTest::newRow("magnified 2 x 2: window of the board's size")
                << magnified(withCells(board(2, 2, 390.4, 690.4, true), fullGrid(2, 2))) << 2.0 << u << (390.4 - u) / 2
                << (690.4 - u) / 2 << 0.0 << QSizeF(390.4, 690.4);
        }
    }
    // Besides the fetched values, each row must also satisfy the viewport-width identity checked
    // at the end.
    void sizes() {
        QFETCH(TileGridLayoutInput, input);
        QFETCH(double, columnsAcross);
        QFETCH(double, gap);
        QFETCH(double, cellWidth);
        QFETCH(double, cellHeight);
        QFETCH(double, bandHeight);
        QFETCH(QSizeF, content);
        // compute is a static function of its input alone, so each row starts from a fresh layout
        // and no state carries between rows.
        const auto l = TileGridLayout::compute(input);
        QVERIFY2(near(l.columnsAcross, columnsAcross), qPrintable(QString::number(l.columnsAcross)));
        QVERIFY2(near(l.gap, gap), qPrintable(QString::number(l.gap)));
        QVERIFY2(near(l.cellWidth, cellWidth), qPrintable(QString::number(l.cellWidth)));
        QVERIFY2(near(l.cellHeight, cellHeight), qPrintable(QString::number(l.cellHeight)));
        QVERIFY2(near(l.bandHeight, bandHeight), qPrintable(QString::number(l.bandHeight)));
        QVERIFY2(near(l.contentSize.width(), content.width()) && near(l.contentSize.height(), content.height()),
                 qPrintable(QStringLiteral("%1 x %2").arg(l.contentSize.width()).arg(l.contentSize.height())));
        // The visible columns (plus the peek when scrolling) always fill the viewport's width.
        QVERIFY(near(l.columnsAcross * l.cellWidth + (l.columnsAcross - 1) * l.gap, l.viewport.width()));
    }

    // Scrolling needs a tile beyond the visible columns and is off in magnifier mode.
    void scrolling_data() {
        QTest::addColumn<TileGridLayoutInput>("input");
        QTest::addColumn<bool>("scrollable");
        QTest::addColumn<bool>("sideways");
        QTest::addColumn<double>("maxOffset");
        // Content 886.4 wide holds 4.3 columns of 200 with gap 8 (4.3 × 200 + 3.3 × 8 = 886.4);
        // the extra 0.3 column is the peek.
        const auto six = withVisible(board(6, 2, 886.4, 600), 4);
        QTest::newRow("tiles within the visible columns") << withCells(six, {{3, 0, 1, 1}}) << false << false << 0.0;
        // A span from column 3 covering two columns reaches column 4, so content is 1032 wide and
        // the offset can reach 1032 − 886.4 = 145.6.
        QTest::newRow("span reaching column 4")
            << withCells(six, {{3, 0, 2, 1}}) << true << true << 5 * 200 + 4 * 8 - 886.4;
        // A tile in column 5 makes the content 1240 wide, so the largest offset is 1240 − 886.4 =
        // 353.6.
        QTest::newRow("tile in column 5") << withCells(six, {{5, 0, 1, 1}}) << true << true << 6 * 200 + 5 * 8 - 886.4;
        // No tiles means no furthest column beyond the visible ones, so the board neither scrolls
        // nor shows chevrons.
        QTest::newRow("empty board") << withCells(six, {}) << false << false << 0.0;
        // Magnified content is larger than the window, so it counts as scrollable, yet it pans
        // rather than scrolling sideways. The offset stays 0 and both chevron strips stay empty.
        QTest::newRow("magnified: scrollable but panned instead")
            << magnified(withCells(six, {{5, 0, 1, 1}})) << true << false << 0.0;
    }
    void scrolling() {
        QFETCH(TileGridLayoutInput, input);
        QFETCH(bool, scrollable);
        QFETCH(bool, sideways);
        QFETCH(double, maxOffset);
        const auto l = TileGridLayout::compute(input);
        QCOMPARE(l.scrollable, scrollable);
        QCOMPARE(l.scrollsSideways, sideways);
        QVERIFY2(near(l.maxScrollOffset(), maxOffset), qPrintable(QString::number(l.maxScrollOffset())));
        // Both chevron strips exist exactly when the board scrolls sideways; whether each shows is
        // decided separately by indicatorsFor.
        QCOMPARE(l.leftIndicator.isEmpty(), !sideways);
        QCOMPARE(l.rightIndicator.isEmpty(), !sideways);
        // One scroll step is a cell plus a gap: 200 + 8 = 208.
        if (sideways) QVERIFY(near(l.scrollStep(), 208));
    }

    // Each tile by its cell and span; spans cut to the grid, below 1 counted as 1; mirrored on right-to-left.
    void tileRects_data() {
        QTest::addColumn<TileGridLayoutInput>("input");
        QTest::addColumn<QList<QRectF>>("rects");
        // cw 244, ch 200, gap 8 in 1000 x 616.
        const auto base = board(4, 3, 1000, 616);
        // These cells cover a normal tile, a 2 × 2 span, a span of 9 cut to the grid's 4 columns,
        // and spans of 0 and −1 read as 1 × 1.
        const std::vector<TileGridCell> cells{{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 0, 9, 1}, {3, 2, 0, -1}};
        // The span of 9 is cut to the grid's 4 columns, not to the columns left after column 2.
        // Its rect is 1000 wide from x 504 and runs past the right edge.
        QTest::newRow("left to right") << withCells(base, cells)
                                       << QList<QRectF>{{0, 0, 244, 200},
                                                        {252, 208, 496, 408},
                                                        {504, 0, 4 * 244 + 3 * 8, 200},
                                                        {756, 416, 244, 200}};
        // Right-to-left mirrors x as width − x − w within 1000. Column 0 lands at 756, and the cut
        // span lands at 1000 − 504 − 1000 = −504.
        QTest::newRow("right to left") << withCells(rightToLeft(base), cells)
                                       << QList<QRectF>{{756, 0, 244, 200},
                                                        {252, 208, 496, 408},
                                                        {1000 - 504 - 1000, 0, 1000, 200},
                                                        {0, 416, 244, 200}};
        // A scrolling right-to-left board mirrors within its content, so column 0 is at the content's right.
        const auto scrolling = withVisible(board(6, 2, 886.4, 600), 4);
        // Mirroring uses the 1240 content width, not the 886.4 viewport. Column 0 lands at 1040
        // and column 5 at 0.
        QTest::newRow("scrolling right to left") << withCells(rightToLeft(scrolling), {{0, 0, 1, 1}, {5, 1, 1, 1}})
                                                 << QList<QRectF>{{1240 - 200, 0, 200, 296}, {0, 304, 200, 296}};
        // Column 5 starts at 5 × (200 + 8) = 1040. The second row starts at 296 + 8 = 304.
        QTest::newRow("scrolling left to right") << withCells(scrolling, {{0, 0, 1, 1}, {5, 1, 1, 1}})
                                                 << QList<QRectF>{{0, 0, 200, 296}, {1040, 304, 200, 296}};
    }
    void tileRects() {
        QFETCH(TileGridLayoutInput, input);
        QFETCH(QList<QRectF>, rects);
        const auto l = TileGridLayout::compute(input);
        QCOMPARE(qsizetype(l.tileRects.size()), rects.size());
        for (qsizetype i = 0; i < rects.size(); ++i)
            QVERIFY2(near(l.tileRects[size_t(i)], rects[i]),
                     qPrintable(QStringLiteral("tile %1: %2").arg(i).arg(text(l.tileRects[size_t(i)]))));
    }

    // A stored tile may name any cell and span (another device, an older version wrote it): it lands within the
    // largest grid a board can have, never thousands of screens away, and nothing in between overflows.
    void hostileCellsStayOnTheLargestGrid_data() {
        QTest::addColumn<TileGridLayoutInput>("input");
        // Extreme int values stand in for stored tiles that name any cell or span; each row must
        // still place every tile near the grid.
        const int most = std::numeric_limits<int>::max();
        const int least = std::numeric_limits<int>::min();
        const auto base = board(4, 3, 1000, 616);
        QTest::newRow("column") << withCells(base, {{most, 0, 1, 1}});
        QTest::newRow("row") << withCells(base, {{0, most, 1, 1}});
        QTest::newRow("spans") << withCells(base, {{2, 1, most, most}});
        QTest::newRow("cell and spans") << withCells(base, {{most, most, most, most}});
        QTest::newRow("below the grid") << withCells(base, {{least, least, least, least}});
        QTest::newRow("right to left") << rightToLeft(withCells(base, {{most, most, most, most}}));
        QTest::newRow("scrolling") << withCells(withVisible(board(6, 2, 886.4, 600), 4), {{most, 0, most, 1}});
        QTest::newRow("magnified") << magnified(withCells(base, {{most, most, 2, 2}}));
        // A grid of int-max columns and rows with a tile in its last cell and an int-max core
        // pack. The layout must still bound both content and panel.
        auto wide = withCells(board(most, most, 1000, 616), {{most - 1, most - 1, 1, 1}});
        wide.corePackColumns = most;
        QTest::newRow("board and core panel") << wide;
    }
    void hostileCellsStayOnTheLargestGrid() {
        QFETCH(TileGridLayoutInput, input);
        const auto l = TileGridLayout::compute(input);
        QCOMPARE(l.tileRects.size(), input.cells.size());
        // The bounds allow 16 cell-plus-gap steps each way. Rects may sit up to one bound before
        // the origin and two past it, as the reach rect below encodes.
        const double across = 16 * (l.cellWidth + l.gap);
        const double down = 16 * (l.cellHeight + l.gap);
        // The reach is three steps of 16 cells across and down, starting one step before the
        // origin. Mirrored or spanning rects may start left of 0 and still pass.
        const QRectF reach(-across, -down, 3 * across, 3 * down);
        for (const QRectF& rect : l.tileRects) QVERIFY2(reach.contains(rect), qPrintable(text(rect)));
        // Content must fit within a single 16-step bound, which is tighter than the reach used for
        // tile rects.
        QVERIFY2(l.contentSize.width() <= across && l.contentSize.height() <= down,
                 qPrintable(QStringLiteral("%1 x %2").arg(l.contentSize.width()).arg(l.contentSize.height())));
        // The core panel is optional; when present it must obey the same reach as the tiles.
        if (l.corePanel) QVERIFY2(reach.contains(*l.corePanel), qPrintable(text(*l.corePanel)));
    }

    // The core-pack panel against the start edge, k columns plus half a gap wide, over the content's height.
    void corePanel_data() {
        QTest::addColumn<TileGridLayoutInput>("input");
        QTest::addColumn<std::optional<QRectF>>("panel");
        // The first row has no core pack, so compute must leave corePanel empty.
        auto in = board(4, 3, 1000, 616);
        QTest::newRow("none") << in << std::optional<QRectF>();
        in.corePackColumns = 1;
        // One column plus half a gap: 244 + 4 = 248 wide. It spans the content's full 616 height
        // even on an empty board.
        QTest::newRow("1 column, empty board") << in << std::optional<QRectF>(QRectF(0, 0, 248, 616));
        in.corePackColumns = 2;
        // Two columns with the gap between them plus half a gap: 2 × 244 + 8 + 4 = 500.
        QTest::newRow("2 columns") << in << std::optional<QRectF>(QRectF(0, 0, 500, 616));
        // On right-to-left the panel sits against the right edge: x = 1000 − 500 = 500.
        QTest::newRow("2 columns right to left") << rightToLeft(in) << std::optional<QRectF>(QRectF(500, 0, 500, 616));
        auto scrolling = withCells(withVisible(board(6, 2, 886.4, 600), 4), {{5, 0, 1, 1}});
        scrolling.corePackColumns = 1;
        // With 200-wide cells the panel is 204 wide. Mirroring within the 1240 content puts it at
        // 1036, not at the viewport's right.
        QTest::newRow("scrolling right to left: at the content's right")
            << rightToLeft(scrolling) << std::optional<QRectF>(QRectF(1240 - 204, 0, 204, 600));
    }
    void corePanel() {
        QFETCH(TileGridLayoutInput, input);
        QFETCH(std::optional<QRectF>, panel);
        const auto l = TileGridLayout::compute(input);
        QCOMPARE(l.corePanel.has_value(), panel.has_value());
        if (panel) QVERIFY2(near(*l.corePanel, *panel), qPrintable(text(*l.corePanel)));
    }

    // The band box above the grid, one gap between it and the viewport; the band's columns shown.
    void band_data() {
        QTest::addColumn<TileGridLayoutInput>("input");
        QTest::addColumn<QRectF>("bandBox");
        QTest::addColumn<QRectF>("viewport");
        QTest::addColumn<int>("bandColumns");
        // Without a band the box is a null QRectF and the viewport is the inner area inside the 8
        // inset.
        QTest::newRow("no band") << board(4, 4, 1000, 752) << QRectF() << QRectF(8, 8, 1000, 752) << 0;
        // The box is the 140.8 band plus 8 of padding above and below: 156.8. The viewport starts
        // one more gap down at 8 + 156.8 + 8 = 172.8 and keeps the remaining 587.2.
        QTest::newRow("landscape tablet")
            << withBand(board(4, 4, 1000, 752), 4) << QRectF(8, 8, 1000, 156.8) << QRectF(8, 172.8, 1000, 587.2) << 8;
        // On portrait the band is (1000 − 48) / 5 = 190.4 high plus 16 of padding, and this row
        // expects 5 band columns shown instead of 8.
        QTest::newRow("portrait tablet") << withBand(board(4, 4, 752, 1000), 4)
                                         << QRectF(8, 8, 752, (1000 - 48) / 5.0 + 16)
                                         << QRectF(8, 8 + (1000 - 48) / 5.0 + 24, 752, 1000 - (1000 - 48) / 5.0 - 24)
                                         << 5;
        // Magnified portrait uses the six-row band height and expects 3 band columns shown.
        // Landscape below uses the 3.5-row divisor and expects 5.
        QTest::newRow("magnified portrait")
            << magnified(withBand(board(6, 8, 390.4, 690.4, true), 4))
            << QRectF(4.8, 4.8, 390.4, (690.4 - 7 * 4.8) / 6 + 9.6)
            << QRectF(4.8, 4.8 + (690.4 - 7 * 4.8) / 6 + 14.4, 390.4, 690.4 - (690.4 - 7 * 4.8) / 6 - 14.4) << 3;
        QTest::newRow("magnified landscape")
            << magnified(withBand(board(8, 6, 690.4, 390.4, true), 4))
            << QRectF(4.8, 4.8, 690.4, (390.4 - 5 * 4.8) / 3.5 + 9.6)
            << QRectF(4.8, 4.8 + (390.4 - 5 * 4.8) / 3.5 + 14.4, 690.4, 390.4 - (390.4 - 5 * 4.8) / 3.5 - 14.4) << 5;
    }
    void band() {
        QFETCH(TileGridLayoutInput, input);
        QFETCH(QRectF, bandBox);
        QFETCH(QRectF, viewport);
        QFETCH(int, bandColumns);
        const auto l = TileGridLayout::compute(input);
        QVERIFY2(bandBox.isNull() ? l.bandBox.isNull() : near(l.bandBox, bandBox), qPrintable(text(l.bandBox)));
        QVERIFY2(near(l.viewport, viewport), qPrintable(text(l.viewport)));
        QCOMPARE(l.bandColumnsShown, bandColumns);
        // The band's padding equals the gap whenever a band box exists, and is 0 otherwise.
        QCOMPARE(l.bandPadding, bandBox.isNull() ? 0.0 : l.gap);
    }

    // The chevron strips reach from the outer edge over the viewport's height.
    void indicatorStrips_data() {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<double>("width");
        // Tablet strip width 8 + 48 + 32 = 88, measured from the outer area's edge rather than the
        // viewport's.
        QTest::newRow("tablet: t + 48 + 32") << false << 88.0;
        // Phone strip width 4.8 + 38 + 24 = 66.8.
        QTest::newRow("phone: t + 38 + 24") << true << 66.8;
    }
    void indicatorStrips() {
        QFETCH(bool, phone);
        QFETCH(double, width);
        const double t = phone ? 4.8 : 8;
        const auto l = TileGridLayout::compute(
            withBand(withCells(withVisible(board(6, 2, 886.4, 600, phone), 4), {{5, 0, 1, 1}}), 2));
        QVERIFY(near(l.leftIndicator, QRectF(0, l.viewport.top(), width, l.viewport.height())));
        // The right strip ends at the outer area's right edge, 886.4 + 2 × inset, and both strips
        // span only the viewport's height, below the band.
        QVERIFY(near(l.rightIndicator, QRectF(886.4 + 2 * t - width, l.viewport.top(), width, l.viewport.height())));
    }

    void indicators_data() {
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<std::optional<double>>("offset");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        // With no offset yet, each direction shows only its forward chevron, the same as at offset
        // 0. That chevron is the left one on right-to-left boards.
        QTest::newRow("rtl before a position") << true << std::optional<double>() << true << false;
        QTest::newRow("ltr before a position") << false << std::optional<double>() << false << true;
        QTest::newRow("rtl at start") << true << std::optional<double>(0) << true << false;
        QTest::newRow("rtl in the middle") << true << std::optional<double>(100) << true << true;
        // With a maximum of 200, an offset within a pixel of the end counts as the end, so the
        // forward chevron hides.
        QTest::newRow("rtl within a pixel of the end") << true << std::optional<double>(199.5) << false << true;
        // Offset 1 still counts as the start, so the back chevron stays hidden.
        QTest::newRow("rtl within a pixel of the start") << true << std::optional<double>(1) << true << false;
        QTest::newRow("ltr at start") << false << std::optional<double>(0) << false << true;
        QTest::newRow("ltr in the middle") << false << std::optional<double>(100) << true << true;
        QTest::newRow("ltr at the end") << false << std::optional<double>(200) << true << false;
    }
    void indicators() {
        QFETCH(bool, rtl);
        QFETCH(std::optional<double>, offset);
        QFETCH(bool, left);
        QFETCH(bool, right);
        // The 200 passed in is the maximum offset that the start and end tests measure against.
        const auto shown = TileGridLayout::indicatorsFor(rtl ? Qt::RightToLeft : Qt::LeftToRight, offset, 200);
        QCOMPARE(shown, (TileGridIndicators{left, right}));
    }

    // The left chevron always brings the next column on the left into view: forward on right-to-left boards.
    void scrollTarget_data() {
        QTest::addColumn<bool>("leftChevron");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<double>("offset");
        QTest::addColumn<std::optional<double>>("target");
        // The maximum offset is 350 and the step 208. On right-to-left the left chevron moves
        // forward, 0 → 208.
        QTest::newRow("rtl left from start") << true << true << 0.0 << std::optional<double>(208);
        // Forward from 300 would reach 508, so it is clamped to the 350 maximum.
        QTest::newRow("rtl left clamped to the end") << true << true << 300.0 << std::optional<double>(350);
        QTest::newRow("rtl left at the end") << true << true << 350.0 << std::optional<double>();
        // Within a pixel of the end there is no move at all: nullopt rather than a target of 350.
        QTest::newRow("rtl left half a pixel from the end") << true << true << 349.5 << std::optional<double>();
        // The right chevron on right-to-left moves back by one step: 300 − 208 = 92.
        QTest::newRow("rtl right back") << false << true << 300.0 << std::optional<double>(92);
        QTest::newRow("rtl right at the start") << false << true << 0.0 << std::optional<double>();
        QTest::newRow("ltr right from start") << false << false << 0.0 << std::optional<double>(208);
        // Back from 100 would reach −108, so it is clamped to 0.
        QTest::newRow("ltr left back, clamped to 0") << true << false << 100.0 << std::optional<double>(0);
        QTest::newRow("ltr left at the start") << true << false << 0.0 << std::optional<double>();
    }
    void scrollTarget() {
        QFETCH(bool, leftChevron);
        QFETCH(bool, rtl);
        QFETCH(double, offset);
        QFETCH(std::optional<double>, target);
        // Arguments are chevron side, direction, current offset, maximum offset 350 and step 208.
        // Empty optionals mean no scroll.
        QCOMPARE(TileGridLayout::scrollTarget(leftChevron, rtl ? Qt::RightToLeft : Qt::LeftToRight, offset, 350, 208),
                 target);
    }
};

// The layout needs no widgets, so the test runs without a GUI application. The included moc file
// supplies the Q_OBJECT code for a class declared in this .cpp.
QTEST_GUILESS_MAIN(TestTileGridLayout)
#include "test_tile_grid_layout.moc"
