/*
 * Tests BoardGridLayout, which places cards in a grid and can open a band below the row of a
 * chosen card. The band splits the cards into a first grid above it and a second grid below it.
 * configure turns animations off, installs a builder that makes numbered QLabel cards, then sets
 * columns, count and the index to expand after, in that order. The tests check how the split index
 * rounds to the end of its row and the pixel geometry with 8 px margins and 16 px gaps. They also
 * check right-to-left mirroring, ownership of caller-supplied widgets, reuse of built cards, and a
 * band height that animates and follows its content.
 */
#include <QLabel>
#include <QtTest>

#include "presentation/widgets/board_grid_layout.h"

// Registers std::optional<int> so it can be a data column and be read back with QFETCH.
Q_DECLARE_METATYPE(std::optional<int>)

using namespace tovaka;

namespace {

// Half-open: from is included and to is not, so range(0, 8) yields 0 to 7.
QList<int> range(int from, int to) {
    QList<int> out;
    for (int i = from; i < to; ++i) out.append(i);
    return out;
}

// A band content of a fixed height.
QWidget* bandOf(int height) {
    auto* band = new QLabel(QStringLiteral("band"));
    band->setObjectName(QStringLiteral("band"));
    band->setFixedHeight(height);
    return band;
}

void configure(BoardGridLayout& grid, int count, int columns, std::optional<int> expandAfter) {
    // With animations off, band heights reach their targets at once, so split can compare
    // bandHeight with bandTargetHeight directly.
    grid.setAnimationsEnabled(false);
    grid.setItemBuilder([](int index) {
        auto* card = new QLabel(QString::number(index));
        card->setObjectName(QStringLiteral("card%1").arg(index));
        return card;
    });
    grid.setColumns(columns);
    grid.setItemCount(count);
    grid.setExpandAfterIndex(expandAfter);
}

}  // namespace

class TestBoardGridLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void split_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::addColumn<std::optional<int>>("expandAfter");
        QTest::addColumn<bool>("withChild");
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        QTest::addColumn<int>("band");
        // With 4 columns, index 5 sits in row 1 (cards 4 to 7), so the first grid runs to the end
        // of that row and the second holds 8 and 9. The band is the child's 40 px, or a 16 px gap
        // without a child.
        QTest::newRow("no band") << 10 << 4 << std::optional<int>() << false << range(0, 10) << QList<int>{} << 0;
        QTest::newRow("after 5 with child")
            << 10 << 4 << std::optional<int>(5) << true << range(0, 8) << range(8, 10) << 40;
        QTest::newRow("after 5 without child: gap")
            << 10 << 4 << std::optional<int>(5) << false << range(0, 8) << range(8, 10) << 16;
        // Index 9 is in the last row: a child still opens a 40 px band below it, but without one
        // no gap is kept.
        QTest::newRow("after 9 with child")
            << 10 << 4 << std::optional<int>(9) << true << range(0, 10) << QList<int>{} << 40;
        QTest::newRow("after 9 without child: nothing")
            << 10 << 4 << std::optional<int>(9) << false << range(0, 10) << QList<int>{} << 0;
        QTest::newRow("first item of a row")
            << 10 << 4 << std::optional<int>(4) << false << range(0, 8) << range(8, 10) << 16;
        // Index 3 ends row 0, so the split falls at 4.
        QTest::newRow("last item of first row")
            << 10 << 4 << std::optional<int>(3) << false << range(0, 4) << range(4, 10) << 16;
        QTest::newRow("beyond the items")
            << 10 << 4 << std::optional<int>(40) << false << range(0, 10) << QList<int>{} << 0;
        // The expected splits match truncating division: -1 / 4 gives row 0 and a split at 4. For
        // -9, -9 / 4 gives row -2, whose end lies before the first card, so the split is held at 0
        // and the first grid is empty.
        QTest::newRow("negative index rounds toward zero")
            << 10 << 4 << std::optional<int>(-1) << false << range(0, 4) << range(4, 10) << 16;
        QTest::newRow("far negative is limited to 0")
            << 10 << 4 << std::optional<int>(-9) << false << QList<int>{} << range(0, 10) << 16;
    }
    void split() {
        QFETCH(int, count);
        QFETCH(int, columns);
        QFETCH(std::optional<int>, expandAfter);
        QFETCH(bool, withChild);
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        QFETCH(int, band);
        BoardGridLayout grid;
        configure(grid, count, columns, expandAfter);
        if (withChild) grid.setExpandedChild(bandOf(40));
        // The grid is sized to its own heightForWidth so the layout runs at its natural height.
        grid.resize(400, grid.heightForWidth(400));
        QCOMPARE(grid.firstGridIndices(), first);
        QCOMPARE(grid.secondGridIndices(), second);
        QCOMPARE(grid.bandTargetHeight(), band);
        QCOMPARE(grid.bandHeight(), band);
        QCOMPARE(grid.hasBand(), band > 0);
    }

    void geometry() {
        // Width 416: inner 400, 4 columns with 3 gaps of 16 -> cells 88 wide; aspect 2 -> 44 high.
        BoardGridLayout grid;
        configure(grid, 10, 4, 5);
        grid.setAspectRatio(2.0);
        grid.setExpandedChild(bandOf(40));
        // The band follows row 1 directly and row 2 follows the band, with no 16 px gaps around
        // it: 8 + 104 + 40 + 44 + 8 = 204.
        QCOMPARE(grid.heightForWidth(416), 8 + (2 * 44 + 16) + 40 + 44 + 8);
        grid.resize(416, grid.heightForWidth(416));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.itemWidget(0)->geometry(), QRect(8, 8, 88, 44));
        // Card 5 is row 1, column 1: x = 8 + 104 (a cell plus a gap), y = 8 + 60 (a row plus a
        // gap).
        QCOMPARE(grid.itemWidget(5)->geometry(), QRect(8 + 104, 8 + 60, 88, 44));
        QCOMPARE(grid.itemWidget(7)->geometry(), QRect(8 + 3 * 104, 8 + 60, 88, 44));
        const QWidget* band = grid.findChild<QWidget*>(QStringLiteral("band"));
        QVERIFY(band);
        // The band starts at the left margin straight under row 1 and spans the full inner width
        // of 400.
        QCOMPARE(band->mapTo(&grid, QPoint(0, 0)), QPoint(8, 8 + 104));
        QCOMPARE(band->width(), 400);
        // The second grid starts a new row below the band.
        QCOMPARE(grid.itemWidget(8)->geometry(), QRect(8, 8 + 104 + 40, 88, 44));
        QCOMPARE(grid.itemWidget(9)->geometry(), QRect(8 + 104, 8 + 104 + 40, 88, 44));
    }

    void rightToLeftFillsRowsFromTheRight() {
        BoardGridLayout grid;
        configure(grid, 5, 4, std::nullopt);
        grid.setAspectRatio(2.0);
        grid.setLayoutDirection(Qt::RightToLeft);
        grid.resize(416, grid.heightForWidth(416));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Right to left, card 0 takes the rightmost cell at x = 416 - 8 - 88 = 320, and card 3 the
        // leftmost.
        QCOMPARE(grid.itemWidget(0)->geometry(), QRect(416 - 8 - 88, 8, 88, 44));
        QCOMPARE(grid.itemWidget(3)->geometry(), QRect(8, 8, 88, 44));
        QCOMPARE(grid.itemWidget(4)->geometry(), QRect(416 - 8 - 88, 8 + 60, 88, 44));
        // Switching back lays the same widgets out from the left.
        grid.setLayoutDirection(Qt::LeftToRight);
        // Compared straight away, so the direction change relays the existing widgets without a
        // wait.
        QCOMPARE(grid.itemWidget(0)->geometry(), QRect(8, 8, 88, 44));
    }

    void callersWidgetsChangePlacesAndStayAlive() {
        QWidget owner;
        QList<QPointer<QLabel>> cards;
        for (int i = 0; i < 3; ++i) cards.append(new QLabel(QString::number(i), &owner));
        auto* grid = new BoardGridLayout(&owner);
        grid->setAnimationsEnabled(false);
        grid->setColumns(3);
        grid->setAspectRatio(2.0);
        // 8 + 264 + 32 + 8 = 312 fits exactly three 88 px cells.
        grid->resize(8 + 3 * 88 + 2 * 16 + 8, 200);
        grid->setItems({cards[0], cards[1], cards[2]});
        QCOMPARE(cards[2]->geometry().x(), 8 + 2 * 104);
        // A reordered subset moves the cards into new cells; cards[1] is dropped from the grid but
        // is still owned by owner, so it stays alive.
        grid->setItems({cards[2], cards[0]});
        QCOMPARE(grid->itemCount(), 2);
        QCOMPARE(cards[2]->geometry().x(), 8);
        QCOMPARE(cards[0]->geometry().x(), 8 + 104);
        // The one left out is the caller's to dispose of; a builder takes over without deleting the caller's.
        QVERIFY(cards[1]);
        grid->setItemBuilder([](int) { return new QLabel(QStringLiteral("built")); });
        grid->setItemCount(1);
        // Switching to a builder must not delete any of the caller's widgets.
        QVERIFY(cards[0] && cards[1] && cards[2]);
        QCOMPARE(grid->itemCount(), 1);
    }

    void movingTheBandKeepsTheCards() {
        BoardGridLayout grid;
        int built = 0;
        configure(grid, 10, 4, std::nullopt);
        // Setting a new builder rebuilds all 10 cards through it, so built already reads 10.
        grid.setItemBuilder([&built](int index) {
            ++built;
            return new QLabel(QString::number(index));
        });
        QCOMPARE(built, 10);
        QWidget* card9 = grid.itemWidget(9);
        grid.setExpandAfterIndex(1);
        grid.setExpandAfterIndex(6);
        grid.setColumns(3);
        // Moving the band and changing columns reuse the same cards; only rebuild() calls the
        // builder again for all ten.
        QCOMPARE(built, 10);
        QCOMPARE(grid.itemWidget(9), card9);
        grid.rebuild();
        QCOMPARE(built, 20);
    }

    void bandAnimatesWhenShown() {
        BoardGridLayout grid;
        configure(grid, 8, 4, std::nullopt);
        grid.setAnimationsEnabled(true);
        grid.resize(416, grid.heightForWidth(416));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The band opens after the grid is shown with animations on: the target jumps to 120 while
        // the actual height starts lower and grows.
        grid.setExpandAfterIndex(1);
        grid.setExpandedChild(bandOf(120));
        QCOMPARE(grid.bandTargetHeight(), 120);
        // It grows from nothing and settles at the target.
        QVERIFY(grid.bandHeight() < 120);
        QTRY_COMPARE(grid.bandHeight(), 120);
        grid.setExpandAfterIndex(std::nullopt);
        // Clearing the expand index animates the band back down to 0.
        QTRY_COMPARE(grid.bandHeight(), 0);
    }

    void bandFollowsItsContent() {
        BoardGridLayout grid;
        configure(grid, 8, 4, 0);
        auto* band = bandOf(30);
        grid.setExpandedChild(band);
        grid.resize(416, grid.heightForWidth(416));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.bandHeight(), 30);
        band->setFixedHeight(70);
        // The band follows its child's new fixed height.
        QTRY_COMPARE(grid.bandHeight(), 70);
        grid.setExpandedChild(nullptr);
        // Without a child the band falls back to the 16 px gap, compared straight away.
        QCOMPARE(grid.bandHeight(), 16);
    }
};

QTEST_MAIN(TestBoardGridLayout)
#include "test_board_grid_layout.moc"
