/*
 * Qt Test cases for ReorderableBoardGrid that drive real windows with simulated pointer input from
 * the grid_pointer helpers (dragBoard for a whole press-move-release, Finger for single steps).
 * GridWindow stacks grids in one window and builds each card as a push button that records its
 * clicks, so a test can check that a drag never reached the card as a tap. Reports turns the
 * grid's four signals into one text log, so each outcome is compared as plain strings. Tests cover
 * reordering, long press, tap, filing into a folder, moving between grids, refused drops, card
 * reuse on update and auto-scroll.
 */
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "presentation/home/grid_pointer.h"
#include "presentation/home/reorderable_board_grid.h"

namespace tovaka {

using test::centreIn;
using test::dragBoard;
using test::Finger;

namespace {

// Builds a board whose name equals its id, so each card's text is its id.
BoardPtr boardOf(const QString& id, bool folder = false, std::optional<QString> folderId = std::nullopt) {
    // A fixed time keeps two boards built from the same arguments equal in every field but
    // identity.
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1700000000);
    return std::make_shared<const BoardEntity>(BoardEntity{
        .id = id, .name = id, .isFolder = folder, .folderId = std::move(folderId), .createdAt = at, .updatedAt = at});
}

// Boards "b0" … "b<n-1>".
BoardList boardsOf(int count) {
    BoardList boards;
    // For example, a count of 3 gives b0, b1, b2.
    for (int i = 0; i < count; ++i) boards.push_back(boardOf(QStringLiteral("b%1").arg(i)));
    return boards;
}

// Maps boards to their ids in order, so orders can be compared as strings or joined with commas.
QStringList idsOf(const BoardList& boards) {
    QStringList ids;
    for (const BoardPtr& b : boards) ids.append(b->id);
    return ids;
}

// A window with grids stacked in a column; the cards are buttons that count their clicks.
struct GridWindow {
    // Zero margins put the first grid at the window's top-left corner.
    explicit GridWindow(Qt::LayoutDirection direction = Qt::LeftToRight) {
        window.setLayoutDirection(direction);
        window.resize(900, 700);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    // Animations are off and the hold delay is zero, so a press lifts the card at once and a
    // drop's result is reported without waiting. Grids given the same group pointer can pass
    // boards between them. Each card is named "card-<id>" and appends its id to clicks when
    // clicked.
    ReorderableBoardGrid* addGrid(BoardList boards, const void* group) {
        auto* grid = new ReorderableBoardGrid(&window);
        grid->setColumns(4);
        grid->setAspectRatio(1.3);
        grid->setAnimationsEnabled(false);
        grid->setHoldDelay(0);
        grid->setDragGroup(group);
        grid->setItemBuilder([this](const BoardPtr& board) {
            auto* card = new QPushButton(board->name);
            card->setObjectName(QStringLiteral("card-") + board->id);
            QObject::connect(card, &QPushButton::clicked, card, [this, board] { clicks.append(board->id); });
            return card;
        });
        grid->setBoards(std::move(boards));
        layout->addWidget(grid);
        return grid;
    }

    // Call only after every addGrid: the stretch added here pushes the grids to the top, and a
    // grid added later would sit below it. A failed QVERIFY returns from this function only, not
    // from the test.
    void show() {
        layout->addStretch();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Centre of the board's cell in window coordinates, the form the pointer helpers take.
    QPoint cardCentre(ReorderableBoardGrid* grid, const QString& id) { return centreIn(window, grid->cellFor(id)); }

    QWidget window;
    QVBoxLayout* layout = nullptr;
    QStringList clicks;
};

// Everything a grid reported, in order.
struct Reports {
    // Log lines look like "reorder b1,b0,b2", "long b1", "into b0>folder" and "insert m2
    // folder,m2,a,b". The grid is the context object, so each connection ends with the grid.
    explicit Reports(ReorderableBoardGrid* grid) {
        QObject::connect(grid, &ReorderableBoardGrid::reordered, grid,
                         [this](BoardList order) { log.append(QStringLiteral("reorder ") + idsOf(order).join(',')); });
        QObject::connect(grid, &ReorderableBoardGrid::longPressed, grid,
                         [this](BoardPtr b) { log.append(QStringLiteral("long ") + b->id); });
        QObject::connect(grid, &ReorderableBoardGrid::droppedIntoFolder, grid, [this](BoardPtr b, BoardPtr folder) {
            log.append(QStringLiteral("into ") + b->id + QStringLiteral(">") + folder->id);
        });
        QObject::connect(grid, &ReorderableBoardGrid::insertedFromOtherGrid, grid, [this](BoardPtr b, BoardList order) {
            log.append(QStringLiteral("insert ") + b->id + QStringLiteral(" ") + idsOf(order).join(','));
        });
    }
    QStringList log;
};

// Drag groups are compared by identity.
char kGroup;
// Only the addresses matter: the two distinct objects give two groups that never compare equal.
char kOtherGroup;

}  // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class TestReorderableBoardGrid : public QObject {
    Q_OBJECT

private slots:
    // What the window shows after a drop is what it would draw afresh: the lifted card and its shadow leave no
    // trace behind (the screen is read from the window's own backing store).
    void aDroppedCardLeavesNoTraceOnScreen() {
        GridWindow w;
        auto* grid = w.addGrid(boardsOf(6), &kGroup);
        w.show();
        QVERIFY(dragBoard(w.window, *grid, w.cardCentre(grid, "b0"), w.cardCentre(grid, "b2") + QPoint(40, 30)));
        // Gives pending repaints time to reach the screen before it is read.
        QTest::qWait(50);
        // grabWindow reads what is on screen, while grab() renders the widgets afresh; any pixel
        // left over from the lifted card or its shadow makes the two images differ.
        const QImage shown =
            w.window.screen()->grabWindow(w.window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = w.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), fresh.size());
        QVERIFY(shown == fresh);
    }
    // Rows trace as remove-then-insert: taking b0 out and putting it at index 3 gives b1,b2,b3,b0;
    // b3 to index 0 gives b3,b0,b1,b2; b5 to index 1 gives b0,b5,b1,b2,b3,b4.
    void dropOnAnotherCardMovesTheCardThere_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QString>("order");
        QTest::newRow("first onto fourth") << 0 << 3 << false << "b1,b2,b3,b0,b4,b5";
        QTest::newRow("fourth onto first") << 3 << 0 << false << "b3,b0,b1,b2,b4,b5";
        QTest::newRow("across rows, right to left") << 5 << 1 << true << "b0,b5,b1,b2,b3,b4";
    }
    void dropOnAnotherCardMovesTheCardThere() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, rtl);
        QFETCH(QString, order);
        GridWindow w(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        auto* grid = w.addGrid(boardsOf(6), &kGroup);
        Reports reports(grid);
        w.show();
        const QString fromId = QStringLiteral("b%1").arg(from);
        const QString toId = QStringLiteral("b%1").arg(to);

        QVERIFY(dragBoard(w.window, *grid, w.cardCentre(grid, fromId), w.cardCentre(grid, toId)));

        QTRY_COMPARE(reports.log, QStringList{QStringLiteral("reorder ") + order});
        // The release that ends a drag must not also click the card under it.
        QVERIFY(w.clicks.isEmpty());
        // The moved order stays on screen, card for card, until the owner's list catches up.
        QCOMPARE(idsOf(grid->displayBoards()).join(','), order);
        // Index of the moved board in the new order; with 4 columns its column is index % 4. For
        // example, in the right-to-left row b5 lands at index 1, column 1, so its cell must be in
        // the right half of the 900-pixel window.
        const int movedIndex = static_cast<int>(order.split(',').indexOf(fromId));
        const QRect movedCell = grid->cellFor(fromId)->geometry();
        // Column 0 stands at the start side.
        const int column = movedIndex % 4;
        const bool startSide =
            rtl ? movedCell.center().x() > w.window.width() / 2 : movedCell.center().x() < w.window.width() / 2;
        QCOMPARE(startSide, column < 2);
    }

    // After a drop the grid shows b1,b0,b2. It keeps that order only while the owner still sends
    // the old order; once the owner applies the move, or sends a different set of boards, the
    // owner's list is shown as is.
    void theWorkingOrderWaitsForTheOwner_data() {
        QTest::addColumn<QString>("ownerList");
        QTest::addColumn<bool>("kept");
        QTest::newRow("owner applied the move") << "b1,b0,b2" << false;
        QTest::newRow("owner still has the old order") << "b0,b1,b2" << true;
        QTest::newRow("owner's boards changed") << "b0,b2" << false;
    }
    void theWorkingOrderWaitsForTheOwner() {
        QFETCH(QString, ownerList);
        QFETCH(bool, kept);
        GridWindow w;
        auto* grid = w.addGrid(boardsOf(3), &kGroup);
        Reports reports(grid);
        w.show();
        QVERIFY(dragBoard(w.window, *grid, w.cardCentre(grid, "b0"), w.cardCentre(grid, "b1")));
        QTRY_COMPARE(reports.log, QStringList{"reorder b1,b0,b2"});

        BoardList owner;
        // Fresh entities with the same ids: the kept row expects the grid to match the old order
        // by id even though every pointer is new.
        for (const QString& id : ownerList.split(',')) owner.push_back(boardOf(id));
        grid->setBoards(owner);

        QCOMPARE(grid->hasWorkingOrder(), kept);
        QCOMPARE(idsOf(grid->displayBoards()).join(','), kept ? QStringLiteral("b1,b0,b2") : ownerList);
    }

    // Up to 12 pixels of travel the lift is a long press; beyond, a drag that lands nowhere.
    void aLiftReleasedInPlaceIsALongPress_data() {
        QTest::addColumn<int>("travel");
        QTest::addColumn<QStringList>("reports");
        // The boundary is inclusive: 12 pixels of travel still counts as a long press, 13 does
        // not.
        QTest::newRow("no travel") << 0 << QStringList{"long b1"};
        QTest::newRow("12 pixels") << 12 << QStringList{"long b1"};
        QTest::newRow("13 pixels") << 13 << QStringList();
    }
    void aLiftReleasedInPlaceIsALongPress() {
        QFETCH(int, travel);
        QFETCH(QStringList, reports);
        GridWindow w;
        BoardList boards = boardsOf(2);
        boards.push_back(boardOf("folder", true));
        auto* grid = w.addGrid(boards, &kGroup);
        Reports log(grid);
        w.show();
        const QPoint at = w.cardCentre(grid, "b1");

        QVERIFY(dragBoard(w.window, *grid, at, at + QPoint(travel, 0)));
        // Nothing is awaited with QTRY here, so this short wait lets any late signal land in the
        // log before it is checked.
        QTest::qWait(20);

        QCOMPARE(log.log, reports);
        QVERIFY(w.clicks.isEmpty());
        QVERIFY(!grid->hasWorkingOrder());
    }

    void aShortPressIsATapOfTheCard() {
        GridWindow w;
        auto* grid = w.addGrid(boardsOf(2), &kGroup);
        // Restores the real hold time, so a press released before holdMs is a tap.
        grid->setHoldDelay(ReorderableBoardGrid::holdMs);
        Reports reports(grid);
        w.show();
        Finger finger(w.window);
        finger.press(w.cardCentre(grid, "b1"));
        finger.release(w.cardCentre(grid, "b1"));
        // Waits past the hold time to show that the timer, after a release, neither starts a drag
        // nor reports a long press.
        QTest::qWait(ReorderableBoardGrid::holdMs + 50);

        QCOMPARE(w.clicks, QStringList{"b1"});
        QVERIFY(!grid->isDragging());
        QVERIFY(reports.log.isEmpty());
    }

    void dropOnAFolderPutsTheBoardIntoIt() {
        GridWindow w;
        BoardList boards = boardsOf(3);
        boards.push_back(boardOf("folder", true));
        auto* grid = w.addGrid(boards, &kGroup);
        Reports reports(grid);
        w.show();
        Finger finger(w.window);
        const QPoint from = w.cardCentre(grid, "b0");
        const QPoint folder = w.cardCentre(grid, "folder");
        finger.press(from);
        // The glide starts only once the card has lifted.
        QTRY_VERIFY(grid->isDragging());
        finger.glide(from, folder);

        // While it hovers, the folder says what a drop will do.
        auto* highlight = grid->cellFor("folder")->findChild<QWidget*>("dropHighlight");
        QVERIFY(highlight && highlight->isVisible());
        finger.release(folder);

        QTRY_COMPARE(reports.log, QStringList{"into b0>folder"});
        QVERIFY(!highlight->isVisible());
        QVERIFY(!grid->hasWorkingOrder());
        // Filing is only reported: the grid's own list stays as the owner gave it.
        QCOMPARE(idsOf(grid->displayBoards()), idsOf(boards));
    }

    // A folder dropped on another folder moves like any board: f1 to index 2 gives b0,f2,f1.
    void aFolderIsReorderedNeverFiled() {
        GridWindow w;
        BoardList boards{boardOf("f1", true), boardOf("b0"), boardOf("f2", true)};
        auto* grid = w.addGrid(boards, &kGroup);
        Reports reports(grid);
        w.show();

        QVERIFY(dragBoard(w.window, *grid, w.cardCentre(grid, "f1"), w.cardCentre(grid, "f2")));

        QTRY_COMPARE(reports.log, QStringList{"reorder b0,f2,f1"});
    }

    // m2 dropped onto a, at index 1 of the main grid, is placed before a: folder,m2,a,b. Only the
    // receiving grid reports, with its whole new order; the source grid stays silent.
    void aBoardGoesToAnotherGridOfItsGroup() {
        GridWindow w;
        auto* main = w.addGrid({boardOf("folder", true), boardOf("a"), boardOf("b")}, &kGroup);
        auto* inner = w.addGrid({boardOf("m1", false, "folder"), boardOf("m2", false, "folder")}, &kGroup);
        Reports mainReports(main);
        Reports innerReports(inner);
        w.show();

        QVERIFY(dragBoard(w.window, *inner, w.cardCentre(inner, "m2"), w.cardCentre(main, "a")));

        QTRY_COMPARE(mainReports.log, QStringList{"insert m2 folder,m2,a,b"});
        QVERIFY(innerReports.log.isEmpty());
        QVERIFY(!inner->hasWorkingOrder());
        QVERIFY(!main->hasWorkingOrder());
    }

    // Back onto its own folder, or into a grid of another collection: refused without a highlight.
    void refusedDropsChangeNothing_data() {
        QTest::addColumn<bool>("otherGroup");
        QTest::newRow("member onto its own folder") << false;
        QTest::newRow("another collection's grid") << true;
    }
    void refusedDropsChangeNothing() {
        QFETCH(bool, otherGroup);
        GridWindow w;
        auto* main = w.addGrid({boardOf("folder", true), boardOf("a")}, &kGroup);
        auto* inner = w.addGrid({boardOf("m1", false, "folder"), boardOf("m2", false, "folder")},
                                otherGroup ? &kOtherGroup : &kGroup);
        Reports mainReports(main);
        Reports innerReports(inner);
        w.show();
        const QString target = otherGroup ? QStringLiteral("a") : QStringLiteral("folder");
        const QPoint from = w.cardCentre(inner, "m1");
        const QPoint to = w.cardCentre(main, target);
        Finger finger(w.window);
        finger.press(from);
        QTRY_VERIFY(inner->isDragging());
        finger.glide(from, to);
        // The check dereferences the highlight, so the target cell must have one even when the
        // drop is refused.
        QVERIFY(!main->cellFor(target)->findChild<QWidget*>("dropHighlight")->isVisible());
        finger.release(to);
        QTest::qWait(20);

        QVERIFY(mainReports.log.isEmpty());
        QVERIFY(innerReports.log.isEmpty());
        QCOMPARE(idsOf(main->displayBoards()), (QStringList{"folder", "a"}));
        QCOMPARE(idsOf(inner->displayBoards()), (QStringList{"m1", "m2"}));
    }

    void ownCellAndEmptySpaceChangeNothing() {
        GridWindow w;
        auto* grid = w.addGrid(boardsOf(3), &kGroup);
        Reports reports(grid);
        w.show();
        const QPoint from = w.cardCentre(grid, "b0");
        const QPoint away = from + QPoint(0, 200);  // below the only row
        QVERIFY(dragBoard(w.window, *grid, from, away));
        QVERIFY(dragBoard(w.window, *grid, from, from + QPoint(30, 0)));  // moved, but back over its own cell
        // Lets any late signal arrive before the log is checked.
        QTest::qWait(20);

        QVERIFY(reports.log.isEmpty());
        QVERIFY(!grid->hasWorkingOrder());
        QCOMPARE(idsOf(grid->displayBoards()), (QStringList{"b0", "b1", "b2"}));
    }

    // A board's newer entity goes to its card through the updater, in place; a card the updater cannot take is built
    // anew. Moving boards keeps every card.
    void aChangedBoardKeepsItsCardWhenTheUpdaterTakesIt_data() {
        QTest::addColumn<bool>("updates");
        QTest::newRow("updater takes it") << true;
        QTest::newRow("updater refuses") << false;
    }
    void aChangedBoardKeepsItsCardWhenTheUpdaterTakesIt() {
        QFETCH(bool, updates);
        GridWindow w;
        auto* grid = w.addGrid(boardsOf(3), &kGroup);
        QStringList updated;
        // The updater returns true when it has brought the card up to date in place; false asks
        // the grid to build a new card.
        grid->setItemUpdater([&](QWidget* card, const BoardPtr& board) {
            if (!updates) return false;
            qobject_cast<QPushButton*>(card)->setText(board->name);
            updated.append(board->id);
            return true;
        });
        w.show();
        // A QPointer turns null if its card is destroyed, which shows whether a card was rebuilt.
        QPointer<QWidget> first = grid->cardFor("b0");
        QPointer<QWidget> second = grid->cardFor("b1");

        // A renamed copy: same id, new entity, so the grid sees b1 changed.
        BoardEntity renamed = *grid->boards()[1];
        renamed.name = QStringLiteral("Lunch");
        // Reversed order, with only b1's entity replaced.
        BoardList next{grid->boards()[2], std::make_shared<const BoardEntity>(renamed), grid->boards()[0]};
        grid->setBoards(next);
        // Runs pending deleteLater calls, so a card discarded that way is destroyed before the
        // QPointer checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(idsOf(grid->displayBoards()), (QStringList{"b2", "b1", "b0"}));
        // b0's entity is unchanged, so its card survives the move in both rows.
        QCOMPARE(grid->cardFor("b0"), first.data());
        QCOMPARE(qobject_cast<QPushButton*>(grid->cardFor("b1"))->text(), QStringLiteral("Lunch"));
        QCOMPARE(grid->cardFor("b1") == second.data(), updates);
        QCOMPARE(!second.isNull(), updates);
        QCOMPARE(updated, updates ? QStringList{"b1"} : QStringList{});

        // Brought up to date as a whole (the owner's other inputs changed): again in place when it can.
        updated.clear();
        // Asks for every card to be brought up to date. Sorted because the test does not fix the
        // order of the updater calls. When the updater refuses, even b0's card is rebuilt, so
        // first no longer matches.
        grid->refreshItems();
        QCOMPARE(grid->cardFor("b0") == first.data(), updates);
        updated.sort();
        QCOMPARE(updated, updates ? QStringList({"b0", "b1", "b2"}) : QStringList{});
    }

    // 12 boards in 2 columns give 6 rows, more than the 400-pixel window shows, so the bar has
    // room to move.
    void autoScrollStepsWhileThePointerMovesNearAnEdge() {
        QWidget window;
        window.resize(600, 400);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        layout->addWidget(scroll);
        auto* grid = new ReorderableBoardGrid;
        grid->setColumns(2);
        grid->setAnimationsEnabled(false);
        grid->setHoldDelay(0);
        grid->setItemBuilder([](const BoardPtr& b) { return new QPushButton(b->name); });
        grid->setBoards(boardsOf(12));
        // Names the area the grid scrolls while a card is held near its edge.
        grid->setScrollArea(scroll);
        scroll->setWidget(grid);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar* bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 100);

        Finger finger(window);
        const QPoint from = centreIn(window, grid->cellFor("b0"));
        finger.press(from);
        QTRY_VERIFY(grid->isDragging());
        const QPoint nearBottom(from.x(), window.height() - 40);
        finger.glide(from, nearBottom);
        const int afterGlide = bar->value();
        // Gliding down to the edge has already scrolled.
        QVERIFY(afterGlide > 0);
        // A single move near the edge scrolls by exactly one autoScrollStep.
        finger.move(nearBottom + QPoint(1, 0));
        QCOMPARE(bar->value(), afterGlide + ReorderableBoardGrid::autoScrollStep);
        // Never past the end of the range.
        for (int i = 0; i < 200; ++i) finger.move(nearBottom + QPoint(i % 2, 0));
        QCOMPARE(bar->value(), bar->maximum());
        finger.release(nearBottom);
    }
};

}  // namespace tovaka

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tovaka::TestReorderableBoardGrid)
#include "test_reorderable_board_grid.moc"
