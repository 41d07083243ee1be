/*
 * Tests GridPlacement: the occupancy matrix built from stored tiles, its handling of extreme
 * stored values, free-cell scans, clamping, and the group-move and resize planners. Fixed rows pin
 * exact plans, and searchGivesUpAfterItsBound checks that the group-move search stops with no
 * plan. A seeded random test builds valid boards with randomBoard, applies each plan with applied,
 * checks the layout with layoutFault, and checks that planning the same change again moves
 * nothing. The buildOccupancy rows show the matrix is indexed row first, then column, and holds 8
 * rows of 16 columns.
 */
#include <QTest>
#include <random>

#include "domain/services/grid_placement.h"
#include "support/grid_plan_text.h"

using namespace tovaka;
using tovaka::test::gridTiles;
using tovaka::test::idSet;
using tovaka::test::planText;

namespace {

// Counts the true cells across every row of the matrix.
int takenCells(const Occupancy& occupancy) {
    int n = 0;
    for (const auto& row : occupancy)
        for (bool taken : row) n += taken ? 1 : 0;
    return n;
}

// Takes the tiles by value and moves only those the plan names; spans are never touched, so a
// resize caller must set the new spans itself.
std::vector<TileEntity> applied(std::vector<TileEntity> tiles, const PlacementPlan& plan) {
    for (TileEntity& tile : tiles) {
        if (const GridCell* cell = plan.find(tile.id)) {
            tile.gridColumn = cell->column;
            tile.gridRow = cell->row;
        }
    }
    return tiles;
}

// Every tile inside the grid and no cell covered twice; the first fault found, or an empty text.
QString layoutFault(const std::vector<TileEntity>& tiles, int columns, int rows) {
    // Bounds come before overlap, so a tile partly off the grid is reported as leaving it. With an
    // overlap, the later tile in list order is the one named.
    Occupancy occupancy = GridPlacement::emptyOccupancy(columns, rows);
    for (const TileEntity& tile : tiles) {
        const GridRect rect = GridPlacement::storedRect(tile);
        if (rect.column < 0 || rect.row < 0 || rect.column + rect.columnSpan > columns ||
            rect.row + rect.rowSpan > rows)
            return QStringLiteral("%1 leaves the grid").arg(tile.id);
        if (!GridPlacement::cellsFree(occupancy, rect)) return QStringLiteral("%1 overlaps").arg(tile.id);
        GridPlacement::markCells(occupancy, rect);
    }
    return {};
}

// No plan counts as a move; a plan entry whose id names no tile is ignored.
bool movesNothing(const std::vector<TileEntity>& tiles, const std::optional<PlacementPlan>& plan) {
    if (!plan) return false;
    for (const auto& [id, cell] : plan->entries()) {
        for (const TileEntity& tile : tiles)
            if (tile.id == id && (tile.gridColumn != cell.column || tile.gridRow != cell.row)) return false;
    }
    return true;
}

// A random valid board: rectangles of 1 to 3 × 1 to 2 dropped at random free spots until the board is about
// `fill` full.
std::vector<TileEntity> randomBoard(std::mt19937& rng, int columns, int rows, double fill) {
    // Stops after 400 attempts or once the taken cells reach fill of the grid, so the last tile
    // may push past fill and a crowded board may fall short of it.
    Occupancy occupancy = GridPlacement::emptyOccupancy(columns, rows);
    std::vector<TileEntity> tiles;
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1705314600);
    int taken = 0;
    for (int attempt = 0; attempt < 400 && taken < fill * columns * rows; ++attempt) {
        // Spans are capped by the grid, so the column and row ranges below never go negative on
        // narrow or one-row boards.
        const int cs = std::uniform_int_distribution<int>(1, std::min(3, columns))(rng);
        const int rs = std::uniform_int_distribution<int>(1, std::min(2, rows))(rng);
        // Start cells are drawn so every tile lies fully inside the grid.
        const int c = std::uniform_int_distribution<int>(0, columns - cs)(rng);
        const int r = std::uniform_int_distribution<int>(0, rows - rs)(rng);
        const GridRect rect{c, r, cs, rs};
        // Overlapping draws are skipped, so the tiles are disjoint and layoutFault finds no fault
        // in them.
        if (!GridPlacement::cellsFree(occupancy, rect)) continue;
        GridPlacement::markCells(occupancy, rect);
        taken += cs * rs;
        // Ids are t0, t1 and so on, in creation order.
        TileEntity t{.id = QStringLiteral("t%1").arg(tiles.size()),
                     .boardId = QStringLiteral("b"),
                     .wordHebrew = QStringLiteral("w"),
                     .wordCategory = WordCategory::noun,
                     .createdAt = at,
                     .updatedAt = at};
        t.gridColumn = c;
        t.gridRow = r;
        t.gridColumnSpan = cs;
        t.gridRowSpan = rs;
        tiles.push_back(t);
    }
    return tiles;
}

}  // namespace

class TestGridPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildOccupancy_data() {
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<int>("taken");
        QTest::addColumn<QString>("takenCell");
        // An empty list leaves every cell free.
        QTest::newRow("no tiles") << "" << 0 << "";
        // At 15,7 a 3 x 2 span would run past the 16 x 8 matrix, so only its own corner cell is
        // marked.
        QTest::newRow("span past the corner marks its own cell") << "a@15,7:3x2" << 1 << "15,7";
        QTest::newRow("span of 0 marks one cell") << "a@4,2:0x0" << 1 << "4,2";
        // The span covers columns -1 and 0; only 0,0 lies inside.
        QTest::newRow("negative start marks what lies inside") << "a@-1,0:2x1" << 1 << "0,0";
        // The 2 x 2 tile marks 4 cells and b marks 1, for 5.
        QTest::newRow("two tiles") << "a@0,0:2x2 b@5,3" << 5 << "5,3";
    }
    void buildOccupancy() {
        QFETCH(QString, tiles);
        QFETCH(int, taken);
        QFETCH(QString, takenCell);
        const Occupancy occupancy = GridPlacement::buildOccupancy(gridTiles(tiles));
        // The matrix size never depends on the tiles: always 8 rows of 16 columns here.
        QCOMPARE(int(occupancy.size()), 8);
        QCOMPARE(int(occupancy.front().size()), 16);
        QCOMPARE(takenCells(occupancy), taken);
        if (!takenCell.isEmpty()) {
            const QStringList cell = takenCell.split(',');
            // The text is column,row, but the matrix is indexed row first.
            QVERIFY(occupancy[cell[1].toInt()][cell[0].toInt()]);
        }
    }

    // A stored tile may hold any number (another device or an older version wrote it): far off the grid it takes
    // no cell and fits nowhere, and working that out overflows nothing.
    void hostileTilesTakeNoCell_data() {
        QTest::addColumn<QString>("tile");
        QTest::newRow("far column") << "a@2147483647,0";
        QTest::newRow("far row") << "a@0,2147483647:2x2";
        QTest::newRow("far cell, widest spans") << "a@2147483647,2147483647:2147483647x2147483647";
        QTest::newRow("far before the start") << "a@-2147483648,-2147483648:2147483647x2147483647";
    }
    void hostileTilesTakeNoCell() {
        QFETCH(QString, tile);
        const std::vector<TileEntity> tiles = gridTiles(tile);
        // None of these stored rectangles marks a cell, and neither the stored nor the clamped
        // rectangle fits even an empty grid of the largest size.
        QCOMPARE(takenCells(GridPlacement::buildOccupancy(tiles)), 0);
        const Occupancy empty = GridPlacement::emptyOccupancy(GridPlacement::maxColumns, GridPlacement::maxRows);
        QVERIFY(!GridPlacement::cellsFree(empty, GridPlacement::storedRect(tiles.front())));
        QVERIFY(!GridPlacement::cellsFree(empty, GridPlacement::clampedRect(tiles.front(), 16, 8)));
    }

    void freeCellsInReadingOrder_data() {
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<int>("count");
        // Only the first 3 free cells are listed, while freeCellCount still counts all 7 free
        // cells of the 4 x 2 board.
        QTest::newRow("limit within the board's columns") << "a@0,0" << 4 << 2 << 3 << "1,0 2,0 3,0" << 7;
        // A limit of 0 still yields one cell.
        QTest::newRow("limit below 1 yields one cell") << "a@0,0" << 4 << 2 << 0 << "1,0" << 7;
        // The 2-wide tile fills row 0, so only 0,1 and 1,1 remain, listed left to right; the scan
        // ends before the limit of 10.
        QTest::newRow("visit ends before the limit") << "a@0,0:2x1" << 2 << 2 << 10 << "0,1 1,1" << 2;
        // A 20-column board only counts the 16 columns the matrix has; the cell list is not
        // compared here.
        QTest::newRow("board larger than the matrix") << "" << 20 << 1 << 100 << "" << 16;
    }
    void freeCellsInReadingOrder() {
        QFETCH(QString, tiles);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, limit);
        QFETCH(QString, cells);
        QFETCH(int, count);
        const Occupancy occupancy = GridPlacement::buildOccupancy(gridTiles(tiles));
        QStringList got;
        for (const GridCell& cell : GridPlacement::freeCellsInReadingOrder(occupancy, columns, rows, limit))
            got << QStringLiteral("%1,%2").arg(cell.column).arg(cell.row);
        // Rows with an empty cell text check only the count.
        if (!cells.isEmpty()) QCOMPARE(got.join(' '), cells);
        QCOMPARE(GridPlacement::freeCellCount(occupancy, columns, rows), count);
    }

    void clampToBounds_data() {
        QTest::addColumn<QList<int>>("args");  // column, row, column span, row span, columns, rows
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        // Column 5 with span 2 would end at 7, so it is pulled back to 4, which ends exactly at
        // the 6th column.
        QTest::newRow("past the right edge") << QList<int>{5, 1, 2, 1, 6, 4} << 4 << 1;
        // Column -3 clamps to 0, and row 9 to 3, the last row of 4.
        QTest::newRow("before the start and below") << QList<int>{-3, 9, 1, 1, 6, 4} << 0 << 3;
        // A span of 7 cannot fit 6 columns, so the start goes to 0.
        QTest::newRow("wider than the grid") << QList<int>{3, 0, 7, 1, 6, 4} << 0 << 0;
        QTest::newRow("inside stays") << QList<int>{2, 2, 2, 2, 6, 4} << 2 << 2;
    }
    void clampToBounds() {
        QFETCH(QList<int>, args);
        QFETCH(int, column);
        QFETCH(int, row);
        const GridCell cell = GridPlacement::clampToBounds(args[0], args[1], args[2], args[3], args[4], args[5]);
        QCOMPARE(cell.column, column);
        QCOMPARE(cell.row, row);
    }

    void cellsFreeAndMark() {
        Occupancy occupancy = GridPlacement::emptyOccupancy(3, 2);
        // The rectangle {1, 0, 2, 2} covers columns 1 and 2 of both rows of the 3 x 2 grid.
        QVERIFY(GridPlacement::cellsFree(occupancy, {1, 0, 2, 2}));
        QVERIFY(!GridPlacement::cellsFree(occupancy, {2, 0, 2, 1}));   // past the right
        QVERIFY(!GridPlacement::cellsFree(occupancy, {0, 1, 1, 2}));   // below
        QVERIFY(!GridPlacement::cellsFree(occupancy, {-1, 0, 1, 1}));  // before the start
        GridPlacement::markCells(occupancy, {2, 1, 5, 5});             // the part outside is ignored
        QCOMPARE(takenCells(occupancy), 1);
        // The marked cell 2,1 lies in that rectangle, so it is no longer free.
        QVERIFY(!GridPlacement::cellsFree(occupancy, {1, 0, 2, 2}));
    }

    void groupMove_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<int>("targetColumn");
        QTest::addColumn<int>("targetRow");
        QTest::addColumn<QString>("plan");
        // A and B take C's and D's cells, and the displaced C and D take A's and B's old cells in
        // mirrored order.
        QTest::newRow("displaced tiles take their mirrored spots") << 4 << 2 << "A@0,0 B@1,0 C@2,0 D@3,0"
                                                                   << "A B"
                                                                   << "A" << 2 << 0 << "A@2,0 B@3,0 C@0,0 D@1,0";
        // With anchor B, the target 9 is clamped so B lands on the last column, 3, and A keeps its
        // offset at 2.
        QTest::newRow("offset clamped at the edge") << 4 << 2 << "A@0,0 B@1,0"
                                                    << "A B"
                                                    << "B" << 9 << 0 << "A@2,0 B@3,0";
        // Clamping -3 to 0 gives no offset at all, so the plan is empty.
        QTest::newRow("offset clamped to nothing") << 4 << 2 << "A@0,0 B@1,0 C@0,1"
                                                   << "A B"
                                                   << "A" << -3 << 0 << "empty";
        QTest::newRow("same cell") << 4 << 2 << "A@0,0 B@1,0"
                                   << "A B"
                                   << "A" << 0 << 0 << "empty";
        // X names no tile, so the plan is refused.
        QTest::newRow("selected id names no tile") << 4 << 2 << "A@0,0 B@1,0"
                                                   << "A X"
                                                   << "A" << 2 << 0 << "none";
        QTest::newRow("anchor not selected") << 4 << 2 << "A@0,0 B@1,0"
                                             << "A B"
                                             << "C" << 2 << 0 << "none";
        // C at column 3 with span 2 runs past the 4-column grid, which refuses the plan.
        QTest::newRow("unselected tile outside the grid") << 4 << 2 << "A@0,0 B@1,0 C@3,1:2x1"
                                                          << "A B"
                                                          << "A" << 0 << 1 << "none";
        // A at 1,0 covers the 2-wide B; the free cells 0,0 and 2,0 are not next to each other, so
        // B has nowhere to go.
        QTest::newRow("displaced tile finds no room") << 3 << 1 << "A@0,0 B@1,0:2x1"
                                                      << "A"
                                                      << "A" << 1 << 0 << "none";
        QTest::newRow("no grid") << 0 << 2 << "A@0,0"
                                 << "A"
                                 << "A" << 1 << 0 << "none";
        QTest::newRow("group larger than the grid") << 2 << 2 << "A@0,0:3x1"
                                                    << "A"
                                                    << "A" << 1 << 0 << "none";
        // Only W is covered by the group, so W takes the group's old row 1 while X and Y stay out
        // of the plan.
        QTest::newRow("a wide tile trades places with the group") << 4 << 2 << "A@0,1 B@1,1 W@0,0:2x1 X@2,0 Y@3,0"
                                                                  << "A B"
                                                                  << "A" << 0 << 0 << "A@0,0 B@1,0 W@0,1";
        // The 2 x 2 Q under the four selected tiles moves down into the rows they leave.
        QTest::newRow("group over a 2x2 tile swaps it down") << 2 << 4 << "A@0,2 B@1,2 C@0,3 D@1,3 Q@0,0:2x2"
                                                             << "A B C D"
                                                             << "A" << 0 << 0 << "A@0,0 B@1,0 C@0,1 D@1,1 Q@0,2";
        // The 2-wide C cannot fit A's old 1 x 1 cell, so it takes 0,1, the nearest place where it
        // fits beside Z.
        QTest::newRow("nearest free cell when the mirrored spot is taken") << 3 << 2 << "A@0,0 C@1,0:2x1 Z@2,1"
                                                                           << "A"
                                                                           << "A" << 1 << 0 << "A@1,0 C@0,1";
    }
    void groupMove() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QString, tiles);
        QFETCH(QString, selected);
        QFETCH(QString, anchor);
        QFETCH(int, targetColumn);
        QFETCH(int, targetRow);
        QFETCH(QString, plan);
        const auto got = GridPlacement::computeGroupMovePlan(gridTiles(tiles), columns, rows, idSet(selected), anchor,
                                                             targetColumn, targetRow);
        QCOMPARE(planText(got), plan);
    }

    // Nine tall tiles pushed out of the top rows, and room for only eight of them: every arrangement of the first
    // eight fails on the ninth, far more arrangements than the search may try. It answers none.
    void searchGivesUpAfterItsBound() {
        QStringList parts;
        // Nine tiles, each 1 x 2, fill columns 0 to 8 across rows 0 and 1.
        for (int c = 0; c < 9; ++c) parts << QStringLiteral("d%1@%2,0:1x2").arg(c).arg(c);
        // The selected tile S is 9 wide in row 2.
        parts << QStringLiteral("S@0,2:9x1");
        // Everything else is full, except an 8 × 2 hole at the bottom left.
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 16; ++c) {
                const bool topBand = r <= 1 && c < 9;
                const bool selectedRow = r == 2 && c < 9;
                const bool hole = r >= 6 && c < 8;
                // 1 x 1 filler tiles take every other cell outside the top band, S's row and the
                // hole.
                if (!topBand && !selectedRow && !hole) parts << QStringLiteral("f%1_%2@%1,%2").arg(c).arg(r);
            }
        }
        // Moving S to row 1 covers all nine tall tiles. Rows 0 and 2 of columns 0 to 8 then hold
        // only one-row gaps, so the 8 x 2 hole takes eight of them and the ninth can never fit.
        const auto plan = GridPlacement::computeGroupMovePlan(gridTiles(parts.join(' ')), 16, 8, {"S"}, "S", 0, 1);
        QCOMPARE(planText(plan), QStringLiteral("none"));
    }

    void resize_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QList<int>>("rect");
        QTest::addColumn<QString>("plan");
        // T grows to 2 x 1 over N. With M at 0,1, the free cells are 1,1, 2,0 and 2,1, and N takes
        // 1,1.
        QTest::newRow("overlapped tile goes to the first free place") << 3 << 2 << "T@0,0 N@1,0 M@0,1"
                                                                      << "T" << QList<int>{0, 0, 2, 1} << "T@0,0 N@1,1";
        QTest::newRow("overlapping nothing") << 3 << 2 << "T@0,0 N@2,0"
                                             << "T" << QList<int>{0, 0, 2, 1} << "T@0,0";
        // 1,1 is chosen before 2,0, so the scan finishes column 1 before it reaches column 2.
        QTest::newRow("free places scanned column by column") << 3 << 3 << "T@0,0 N@1,0 O@0,1 P@0,2"
                                                              << "T" << QList<int>{0, 0, 2, 1} << "T@0,0 N@1,1";
        // M comes before N in the tile list, so it takes 2,0 first and N gets 2,1.
        QTest::newRow("two overlapped in tile order") << 3 << 2 << "T@0,0 M@0,1 N@1,0"
                                                      << "T" << QList<int>{0, 0, 2, 2} << "T@0,0 M@2,0 N@2,1";
        // On a 2 x 1 grid T fills everything, so N cannot move and the resize is refused.
        QTest::newRow("no room") << 2 << 1 << "T@0,0 N@1,0"
                                 << "T" << QList<int>{0, 0, 2, 1} << "none";
        // T moves to 1,0 and shrinks to 1 x 1, so N can take 0,0 from T's old rectangle.
        QTest::newRow("the resized tile's old rectangle is free for others")
            << 2 << 2 << "T@0,0:1x2 N@1,0"
            << "T" << QList<int>{1, 0, 1, 1} << "T@1,0 N@0,0";
    }
    void resize() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QString, tiles);
        QFETCH(QString, tile);
        QFETCH(QList<int>, rect);
        QFETCH(QString, plan);
        // The new rectangle holds both T's cell and its new spans; the expected plans also list T
        // itself.
        const auto got = GridPlacement::computeResizePlan(gridTiles(tiles), columns, rows, tile,
                                                          {rect[0], rect[1], rect[2], rect[3]});
        QCOMPARE(planText(got), plan);
    }

    // Random boards and random moves and resizes (fixed seed): every plan keeps the layout valid, and planning
    // the same change again from its result moves nothing.
    void randomPlansKeepLayoutsValidAndStable() {
        // The fixed seed makes every round, and any failure, repeat exactly.
        std::mt19937 rng(20261215);
        int groupPlans = 0;
        int resizePlans = 0;
        int refused = 0;
        for (int round = 0; round < 600; ++round) {
            // Sizes stay within the 16 x 8 occupancy matrix.
            const int columns = std::uniform_int_distribution<int>(2, 16)(rng);
            const int rows = std::uniform_int_distribution<int>(1, 8)(rng);
            const double fill = std::uniform_real_distribution<double>(0.3, 0.95)(rng);
            const std::vector<TileEntity> tiles = randomBoard(rng, columns, rows, fill);
            // A board that got no tile gives nothing to pick from, since pick needs n of at least
            // 1.
            if (tiles.empty()) continue;
            QVERIFY(layoutFault(tiles, columns, rows).isEmpty());
            // Uniform over 0 to n - 1.
            auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

            // A group move.
            QSet<QString> selected;
            QString anchor;
            // The group size is at most the number of tiles, so the loop can always gather that
            // many distinct ids.
            const int groupSize = 1 + pick(std::min<int>(3, int(tiles.size())));
            while (selected.size() < groupSize) {
                const QString id = tiles[std::size_t(pick(int(tiles.size())))].id;
                // The first id drawn becomes the anchor, so the anchor is always selected.
                if (anchor.isEmpty()) anchor = id;
                selected.insert(id);
            }
            // Targets run from -2 to two past the last cell, so clamping at both edges is
            // exercised.
            const int targetColumn = pick(columns + 4) - 2;
            const int targetRow = pick(rows + 4) - 2;
            const auto plan =
                GridPlacement::computeGroupMovePlan(tiles, columns, rows, selected, anchor, targetColumn, targetRow);
            // An empty plan is neither counted nor checked; no plan counts as refused.
            if (plan && !plan->empty()) {
                ++groupPlans;
                const auto moved = applied(tiles, *plan);
                const QString fault = layoutFault(moved, columns, rows);
                QVERIFY2(fault.isEmpty(), qPrintable(fault + " after " + planText(plan)));
                // Repeating the same move from the moved layout must give an empty plan, showing
                // the planner is stable.
                const auto again = GridPlacement::computeGroupMovePlan(moved, columns, rows, selected, anchor,
                                                                       targetColumn, targetRow);
                QVERIFY2(again && again->empty(), qPrintable(planText(again)));
            } else if (!plan) {
                ++refused;
            }

            // A resize of one tile that keeps its cell.
            const TileEntity& resized = tiles[std::size_t(pick(int(tiles.size())))];
            const GridRect rect{resized.gridColumn, resized.gridRow, 1 + pick(columns - resized.gridColumn),
                                1 + pick(rows - resized.gridRow)};
            const auto resizePlan = GridPlacement::computeResizePlan(tiles, columns, rows, resized.id, rect);
            if (resizePlan) {
                ++resizePlans;
                std::vector<TileEntity> after = applied(tiles, *resizePlan);
                // applied only moves cells, so the resized tile's new spans are written here
                // before the layout is checked.
                for (TileEntity& t : after) {
                    if (t.id != resized.id) continue;
                    t.gridColumnSpan = rect.columnSpan;
                    t.gridRowSpan = rect.rowSpan;
                }
                const QString fault = layoutFault(after, columns, rows);
                QVERIFY2(fault.isEmpty(), qPrintable(fault + " after " + planText(resizePlan)));
                // A repeated resize may still list the resized tile, so stability means every
                // entry equals the tile's current cell rather than an empty plan.
                QVERIFY(movesNothing(after, GridPlacement::computeResizePlan(after, columns, rows, resized.id, rect)));
            }
        }
        // The rounds exercised every outcome.
        QVERIFY(groupPlans > 100);
        // Each kind of plan must have come up often enough for the checks above to mean something.
        QVERIFY(resizePlans > 100);
        QVERIFY(refused > 0);
    }
};

// The tests need no application object or event loop.
QTEST_APPLESS_MAIN(TestGridPlacement)
#include "test_grid_placement.moc"
