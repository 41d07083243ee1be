/*
 * Tests the edit_grid_plans helpers on layouts written in the gridTiles text form. dropPlan rows
 * first check the landing cell clampedDrop gives for a dragged tile or group, then feed that
 * clamped cell, not the raw target, to dropPlan, and compare its planText. In those rows "empty"
 * marks a drop where nothing needs to move and "none" a refused one. tileAtCell is checked for hit
 * testing, and legacyRepair for layouts whose tiles were piled into one cell.
 */
#include <QTest>

#include "domain/services/edit_grid_plans.h"
#include "support/grid_plan_text.h"

using namespace tovaka;
using tovaka::test::gridTiles;
using tovaka::test::idSet;
using tovaka::test::planText;

namespace {

// qFatal ends the run when a data row names an unknown id, so no reference to a missing tile is
// ever returned.
const TileEntity& byId(const std::vector<TileEntity>& tiles, const QString& id) {
    for (const TileEntity& tile : tiles)
        if (tile.id == id) return tile;
    qFatal("no tile %s", qPrintable(id));
}

// Unlike the plan text, this lists cells without spans, in tile order.
QString cellsText(const std::vector<TileEntity>& tiles) {
    QStringList parts;
    for (const TileEntity& t : tiles) parts << QStringLiteral("%1@%2,%3").arg(t.id).arg(t.gridColumn).arg(t.gridRow);
    return parts.join(' ');
}

}  // namespace

class TestEditGridPlans : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dropPlan_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("grabbed");
        QTest::addColumn<int>("column");  // the drop target of the grabbed tile's top-left cell
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("landing");
        QTest::addColumn<QString>("plan");
        // Dropping a tile on its own cell yields the empty plan.
        QTest::newRow("onto its own cell") << 3 << 2 << "a@1,1 b@0,0"
                                           << "a"
                                           << "a" << 1 << 1 << "1,1"
                                           << "empty";
        QTest::newRow("onto a free cell") << 3 << 2 << "a@0,0 b@1,0"
                                          << "a"
                                          << "a" << 2 << 1 << "2,1"
                                          << "a@2,1";
        // The dropped tile covers b, so b takes a's old cell 0,0.
        QTest::newRow("two single tiles swap") << 3 << 2 << "a@0,0 b@2,1"
                                               << "a"
                                               << "a" << 2 << 1 << "2,1"
                                               << "a@2,1 b@0,0";
        // Grabbed by its left half and dropped on the 1 × 1 tile at (2, 1): the drop is clamped to (1, 1).
        QTest::newRow("wide tile clamped, covered tile takes the old top-left") << 3 << 2 << "a@0,0:2x1 b@2,1"
                                                                                << "a"
                                                                                << "a" << 2 << 1 << "1,1"
                                                                                << "a@1,1 b@0,0";
        // The target 7,-4 on a 3 x 2 grid is clamped to the last column and first row, 2,0.
        QTest::newRow("past the edge lands inside") << 3 << 2 << "a@0,0"
                                                    << "a"
                                                    << "a" << 7 << -4 << "2,0"
                                                    << "a@2,0";
        // b is 2 wide and cannot fit a's old 1 x 1 cell at 2,0, so it goes to 1,0, the first free
        // spot where 2 columns fit.
        QTest::newRow("covered tile too wide for the old cell goes to the first free spot")
            << 3 << 3 << "a@2,0 b@0,2:2x1 c@0,0"
            << "a"
            << "a" << 0 << 2 << "0,2"
            << "a@0,2 b@1,0";
        // b is 2 wide, a's old cell is 1 x 1, and no other 2-wide gap exists, so the whole drop is
        // refused.
        QTest::newRow("covered tile without room refuses the move") << 2 << 2 << "a@0,0 b@0,1:2x1 c@1,0"
                                                                    << "a"
                                                                    << "a" << 1 << 1 << "1,1"
                                                                    << "none";
        // b is grabbed and the target 9,1 is clamped to 3,1, so a keeps its place beside b at 2,1
        // and the covered c moves to 1,0.
        QTest::newRow("group keeps its shape at the edge") << 4 << 2 << "a@0,0 b@1,0 c@3,1"
                                                           << "a b"
                                                           << "b" << 9 << 1 << "3,1"
                                                           << "a@2,1 b@3,1 c@1,0";
        // The group a and w spans all three columns of the 3 x 1 grid, so the clamped drop stays
        // at 0,0 and nothing moves.
        QTest::newRow("group refused") << 3 << 1 << "a@0,0 b@1,0 w@2,0"
                                       << "a w"
                                       << "a" << 1 << 0 << "0,0"
                                       << "empty";
    }
    void dropPlan() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QString, tiles);
        QFETCH(QString, group);
        QFETCH(QString, grabbed);
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, landing);
        QFETCH(QString, plan);
        const std::vector<TileEntity> list = gridTiles(tiles);
        const TileEntity& a = byId(list, grabbed);
        // The group is passed as an id set, and the grabbed tile's top-left cell is what gets
        // clamped.
        const GridCell drop = edit_grid_plans::clampedDrop(list, columns, rows, idSet(group), a, {column, row});
        QCOMPARE(QStringLiteral("%1,%2").arg(drop.column).arg(drop.row), landing);
        QCOMPARE(planText(edit_grid_plans::dropPlan(list, columns, rows, idSet(group), a, drop)), plan);
    }

    void tileAtCellFindsTheFirstCoveringTile() {
        const auto tiles = gridTiles("a@0,0:2x2 b@1,1 c@2,0");
        // Cell 1,1 is covered by both a (2 x 2) and b; a is listed first and wins.
        QCOMPARE(edit_grid_plans::tileAtCell(tiles, 3, 2, {1, 1})->id, QStringLiteral("a"));
        QCOMPARE(edit_grid_plans::tileAtCell(tiles, 3, 2, {2, 0})->id, QStringLiteral("c"));
        // No tile covers 2,1, so the result is null.
        QVERIFY(!edit_grid_plans::tileAtCell(tiles, 3, 2, {2, 1}));
    }

    void legacyRepair_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<QString>("repaired");
        // a keeps 0,0, b and d fill row 0, and the 2-wide c, which cannot fit at 2,0, goes to 0,1;
        // row 0 is filled before row 1.
        QTest::newRow("all in the first cell") << 3 << 2 << "a@0,0 b@0,0 c@0,0:2x1 d@0,0"
                                               << "a@0,0 b@1,0 c@0,1 d@2,0";
        // Only b finds a free cell on the 2 x 1 board, so c stays piled at 0,0.
        QTest::newRow("no room keeps the first cell") << 2 << 1 << "a@0,0 b@0,0 c@0,0"
                                                      << "a@0,0 b@1,0 c@0,0";
        // These rows expect no repair at all, shown as the empty text.
        QTest::newRow("a single tile is left alone") << 3 << 2 << "a@0,0"
                                                     << "";
        QTest::newRow("one tile elsewhere") << 3 << 2 << "a@0,0 b@1,0 c@0,0"
                                            << "";
    }
    void legacyRepair() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QString, tiles);
        QFETCH(QString, repaired);
        const auto result = edit_grid_plans::legacyRepair(gridTiles(tiles), columns, rows);
        // A missing result is compared as an empty text, matching the rows that expect no repair.
        QCOMPARE(result ? cellsText(*result) : QString(), repaired);
    }
};

// QTEST_APPLESS_MAIN creates no application object, since the helpers need no event loop.
QTEST_APPLESS_MAIN(TestEditGridPlans)
#include "test_edit_grid_plans.moc"
