#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <algorithm>

#include "core/theme/category_colors.h"
#include "presentation/board/dynamic_row_band_view.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board/tile_grid.h"
#include "presentation/widgets/magnified_viewport.h"
#include "presentation/widgets/word_tile.h"
#include "support/window_input.h"

using namespace tovaka;

namespace {

using TilePtr = std::shared_ptr<const TileEntity>;

TilePtr tile(const QString& id, int column, int row, int columnSpan = 1, int rowSpan = 1) {
    return std::make_shared<const TileEntity>(TileEntity{
        .id = id,
        .boardId = QStringLiteral("board-1"),
        .wordHebrew = QStringLiteral("word ") + id,
        .wordCategory = WordCategory::noun,
        .imageSource = ImageSource::custom,
        .gridColumn = column,
        .gridRow = row,
        .gridColumnSpan = columnSpan,
        .gridRowSpan = rowSpan,
        .createdAt = Timestamp(),
        .updatedAt = Timestamp(),
    });
}

TilePtr renamed(const TilePtr& original, const QString& word) {
    return std::make_shared<const TileEntity>(original->copyWith({.wordHebrew = word}));
}

TilePtr dynamicRowTile(const QString& id) {
    return std::make_shared<const TileEntity>(tile(id, 0, 0)->copyWith({.isDynamicRow = true}));
}

// Inner area 1000 x 616 on a tablet: cells 244 x 200 with gaps of 8 on a 4 x 3 board.
constexpr QSize tabletArea(1016, 632);
// Inner width 895: with 4 visible columns and the peek, cells are 202 wide, one step is 210.
constexpr QSize scrollingArea(911, 632);

QRect snappedRect(const QRectF& rect) {
    const int left = qRound(rect.left());
    const int top = qRound(rect.top());
    return {left, top, qRound(rect.right()) - left, qRound(rect.bottom()) - top};
}

// The tile's rectangle in the grid's coordinates.
QRect inGrid(const QWidget* widget, const QWidget* grid) {
    return QRect(widget->mapTo(grid, QPoint()), widget->size());
}

}  // namespace

class TestTileGrid : public QObject {
    Q_OBJECT

    CategoryColors colors_;

    TileGridConfig board(int columns, int rows, TileList tiles, int visible = 0) {
        TileGridConfig config;
        config.tiles = std::move(tiles);
        config.gridColumns = columns;
        config.gridRows = rows;
        config.visibleColumns = visible;
        config.tileStyle = std::make_shared<WordTileStyle>(WordTileStyle{.categoryColors = colors_});
        return config;
    }

    // A shown grid of the given size and direction, without animations.
    std::unique_ptr<TileGrid> shown(TileGridConfig config, QSize size, Qt::LayoutDirection direction) {
        auto grid = std::make_unique<TileGrid>(std::move(config));
        grid->setAnimationsEnabled(false);
        grid->setLayoutDirection(direction);
        grid->resize(size);
        grid->show();
        if (!QTest::qWaitForWindowExposed(grid.get())) return nullptr;
        return grid;
    }

private Q_SLOTS:
    // Tiles sit at their layout rectangles, mirrored on right-to-left boards; dynamic-row tiles stay off the grid.
    void placesTiles_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QList<QRect>>("rects");
        QTest::newRow("left to right") << Qt::LeftToRight
                                       << QList<QRect>{{8, 8, 244, 200}, {260, 216, 496, 408}, {764, 424, 244, 200}};
        QTest::newRow("right to left") << Qt::RightToLeft
                                       << QList<QRect>{{764, 8, 244, 200}, {260, 216, 496, 408}, {8, 424, 244, 200}};
    }
    void placesTiles() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QList<QRect>, rects);
        const TileList tiles{tile("a", 0, 0), tile("b", 1, 1, 2, 2), dynamicRowTile("band"), tile("c", 3, 2)};
        auto grid = shown(board(4, 3, tiles), tabletArea, direction);
        QVERIFY(grid);
        QCOMPARE(grid->tileCount(), 3);
        QVERIFY(!grid->tileWidget(QStringLiteral("band")));
        const QStringList ids{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        for (int i = 0; i < ids.size(); ++i) {
            const WordTile* widget = grid->tileWidget(ids[i]);
            QVERIFY(widget);
            QCOMPARE(inGrid(widget, grid.get()), rects[i]);
        }
        QVERIFY(!grid->scrollIndicator(true)->isVisible());
        QVERIFY(!grid->scrollIndicator(false)->isVisible());
    }

    // The core-pack panel lies beneath the tiles against the start edge.
    void corePanel_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        QTest::newRow("left to right") << Qt::LeftToRight << QPoint(20, 300) << QPoint(990, 300);
        QTest::newRow("right to left") << Qt::RightToLeft << QPoint(990, 300) << QPoint(20, 300);
    }
    void corePanel() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        auto config = board(4, 3, {});
        config.corePackColumns = 1;
        auto grid = shown(config, tabletArea, direction);
        QVERIFY(grid);
        QImage image(grid->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        grid->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // 0xF0F0F0 at alpha 80 over white.
        const int panel = qRound(255 + (0xF0 - 255) * 80 / 255.0);
        QVERIFY2(std::abs(qRed(image.pixel(inside)) - panel) <= 1, qPrintable(QColor(image.pixel(inside)).name()));
        QCOMPARE(image.pixel(outside), QColor(Qt::white).rgb());
    }

    // Chevrons exist only while some tile lies beyond the visible columns; at the start edge only the one
    // towards the hidden columns shows.
    void chevrons_data() {
        QTest::addColumn<TileList>("tiles");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        const TileList within{tile("a", 0, 0), tile("b", 3, 1)};
        const TileList beyond{tile("a", 0, 0), tile("b", 5, 1)};
        QTest::newRow("within the visible columns") << within << Qt::RightToLeft << false << false << false;
        QTest::newRow("beyond, right to left") << beyond << Qt::RightToLeft << true << true << false;
        QTest::newRow("beyond, left to right") << beyond << Qt::LeftToRight << true << false << true;
    }
    void chevrons() {
        QFETCH(TileList, tiles);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, scrolls);
        QFETCH(bool, left);
        QFETCH(bool, right);
        auto grid = shown(board(6, 2, tiles, 4), scrollingArea, direction);
        QVERIFY(grid);
        QCOMPARE(grid->gridLayout().scrollsSideways, scrolls);
        QCOMPARE(grid->scrollIndicator(true)->isVisible(), scrolls);
        QCOMPARE(grid->scrollIndicator(false)->isVisible(), scrolls);
        QCOMPARE(grid->isIndicatorShown(true), left);
        QCOMPARE(grid->isIndicatorShown(false), right);
        // A hidden chevron lets taps through to the tiles beneath.
        QCOMPARE(grid->scrollIndicator(true)->testAttribute(Qt::WA_TransparentForMouseEvents), !left);
        QCOMPARE(grid->scrollIndicator(false)->testAttribute(Qt::WA_TransparentForMouseEvents), !right);
    }

    // Each press moves by exactly one cell plus one gap, towards the chevron's side, until the end.
    void chevronSteps_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("leftChevron");
        QTest::newRow("right to left: the left chevron") << Qt::RightToLeft << true;
        QTest::newRow("left to right: the right chevron") << Qt::LeftToRight << false;
    }
    void chevronSteps() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, leftChevron);
        auto grid = shown(board(6, 2, {tile("a", 0, 0), tile("b", 5, 1)}, 4), scrollingArea, direction);
        QVERIFY(grid);
        const double step = grid->gridLayout().scrollStep();
        QCOMPARE(step, 210.0);
        const double end = grid->maxScrollOffset();
        QVERIFY(end > step && end < 2 * step);
        QWidget* chevron = grid->scrollIndicator(leftChevron);
        QWidget* other = grid->scrollIndicator(!leftChevron);
        const QWidget* first = grid->tileWidget(QStringLiteral("a"));
        const int startX = inGrid(first, grid.get()).x();

        QTest::mouseClick(chevron, Qt::LeftButton);
        QCOMPARE(grid->scrollOffset(), step);
        // The content moved towards the other side: column 0 goes out that way.
        QCOMPARE(inGrid(first, grid.get()).x(), startX + (leftChevron ? 210 : -210));
        QVERIFY(grid->isIndicatorShown(leftChevron));
        QVERIFY(grid->isIndicatorShown(!leftChevron));

        QTest::mouseClick(chevron, Qt::LeftButton);
        QCOMPARE(grid->scrollOffset(), end);
        QVERIFY(!grid->isIndicatorShown(leftChevron));
        QVERIFY(grid->isIndicatorShown(!leftChevron));
        QVERIFY(!grid->scrollByOneColumn(leftChevron));

        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(grid->scrollOffset(), end - step);
    }

    // Holding a chevron keeps stepping until the last column is in view, where it fades out.
    void holdScrollsToTheEnd_data() {
        QTest::addColumn<bool>("touch");
        QTest::newRow("mouse") << false;
        QTest::newRow("finger") << true;
    }
    void holdScrollsToTheEnd() {
        QFETCH(bool, touch);
        auto grid = shown(board(8, 2, {tile("a", 0, 0), tile("b", 7, 1)}, 4), scrollingArea, Qt::RightToLeft);
        QVERIFY(grid);
        QVERIFY(grid->maxScrollOffset() > 3 * grid->gridLayout().scrollStep());
        QWidget* chevron = grid->scrollIndicator(true);
        const QPoint at = test::centreInWindow(*chevron);
        test::Pointer pointer(*grid, touch);
        pointer.press(at);
        QCOMPARE(grid->scrollOffset(), grid->gridLayout().scrollStep());
        QTRY_COMPARE(grid->scrollOffset(), grid->maxScrollOffset());
        QTRY_VERIFY(!grid->isIndicatorShown(true));
        QVERIFY(grid->isIndicatorShown(false));
        pointer.release(at);
        QCOMPARE(grid->scrollOffset(), grid->maxScrollOffset());
    }

    // A board that stops scrolling under a held chevron keeps the chevron, drawn empty and still, till the release.
    void aHeldChevronStaysTillItsReleaseWhenTheBoardStopsScrolling() {
        auto grid = shown(board(8, 2, {tile("a", 0, 0), tile("b", 7, 1)}, 4), scrollingArea, Qt::RightToLeft);
        QVERIFY(grid);
        QWidget* chevron = grid->scrollIndicator(true);
        const QPoint at = test::centreInWindow(*chevron);
        test::Finger finger(*grid);
        finger.press(at);
        grid->setTiles({tile("a", 0, 0)});
        QVERIFY(!grid->gridLayout().scrollsSideways);
        QVERIFY(chevron->isVisible());
        QVERIFY(!grid->isIndicatorShown(true));
        QVERIFY(!grid->scrollIndicator(false)->isVisible());
        // Its repeating stops at its next turn, having moved nothing.
        const QList<QTimer*> timers = chevron->findChildren<QTimer*>();
        QTRY_VERIFY(std::none_of(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); }));
        QCOMPARE(grid->scrollOffset(), 0.0);
        finger.release(at);
        QVERIFY(!chevron->isVisible());
    }

    // Holding pauses before it repeats, and its first repeated step comes one interval after the pause.
    void holdingRepeatsAfterAPauseAndOneInterval_data() {
        QTest::addColumn<bool>("touch");
        QTest::newRow("mouse") << false;
        QTest::newRow("finger") << true;
    }
    void holdingRepeatsAfterAPauseAndOneInterval() {
        QFETCH(bool, touch);
        auto grid = shown(board(8, 2, {tile("a", 0, 0), tile("b", 7, 1)}, 4), scrollingArea, Qt::RightToLeft);
        QVERIFY(grid);
        const double step = grid->gridLayout().scrollStep();
        QWidget* chevron = grid->scrollIndicator(true);
        // Each timer firing with its interval then, and where the grid stood once the chevron had answered it.
        QList<std::pair<int, double>> firings;
        const TileGrid* g = grid.get();
        for (QTimer* timer : chevron->findChildren<QTimer*>()) {
            connect(timer, &QTimer::timeout, timer, [&firings, timer, g] {
                firings.append({timer->interval(), g->scrollOffset()});
            });
        }
        const QPoint at = test::centreInWindow(*chevron);
        test::Pointer pointer(*grid, touch);
        pointer.press(at);
        QCOMPARE(grid->scrollOffset(), step);
        QTRY_VERIFY(firings.size() >= 2);
        pointer.release(at);
        // The pause moves nothing; the next step is one interval later.
        QCOMPARE(firings[0], (std::pair<int, double>{TileGrid::repeatDelayMs, step}));
        QCOMPARE(firings[1], (std::pair<int, double>{TileGrid::repeatIntervalMs, 2 * step}));
        QCOMPARE(TileGrid::repeatDelayMs, 350);
        QCOMPARE(TileGrid::repeatIntervalMs, 300);
    }

    // A finger drawn across the tiles pans the grid towards the hidden columns and taps nothing.
    void aFingerPansTheGridWithoutTapping() {
        auto grid =
            shown(board(8, 2, {tile("a", 0, 0), tile("b", 1, 0), tile("c", 7, 1)}, 4), scrollingArea, Qt::LeftToRight);
        QVERIFY(grid);
        QStringList tapped;
        connect(grid.get(), &TileGrid::tileTapped, grid.get(),
                [&tapped](const TileEntity& entity) { tapped << entity.id; });
        test::TouchFinger finger(*grid);
        const QPoint from = test::centreInWindow(*grid->tileWidget(QStringLiteral("b")));
        const QPoint to = from - QPoint(250, 0);
        finger.press(from);
        finger.glide(from, to);
        finger.release(to);
        QTRY_VERIFY(grid->scrollOffset() > 100);
        QVERIFY(tapped.isEmpty());
        QVERIFY(!grid->tileWidget(QStringLiteral("b"))->isPressed());
    }

    // A wheel turned over the tiles of a scrolling board moves it by a column per notch, towards the hidden columns
    // when turned down; over a board that does not scroll it moves nothing.
    void theWheelOverTheTilesScrollsSideways_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void theWheelOverTheTilesScrollsSideways() {
        QFETCH(Qt::LayoutDirection, direction);
        auto grid = shown(board(8, 2, {tile("a", 0, 0), tile("b", 7, 1)}, 4), scrollingArea, direction);
        QVERIFY(grid);
        const double step = grid->gridLayout().scrollStep();
        const QPoint onTile = test::centreInWindow(*grid->tileWidget(QStringLiteral("a")));
        test::wheel(*grid, onTile, -120);
        QCOMPARE(grid->scrollOffset(), step);
        QVERIFY(grid->isIndicatorShown(true) && grid->isIndicatorShown(false));
        test::wheel(*grid, onTile, 120);
        QCOMPARE(grid->scrollOffset(), 0.0);

        auto still = shown(board(4, 3, {tile("a", 0, 0)}), tabletArea, direction);
        QVERIFY(still);
        test::wheel(*still, test::centreInWindow(*still->tileWidget(QStringLiteral("a"))), -120);
        QCOMPARE(still->scrollOffset(), 0.0);
    }

    // The tiles of a whole board that come while a press on the grid lasts leave that press where it is: its
    // release still reaches the grid's content.
    void tilesArrivingDuringAPressLeaveItsHold() {
        auto grid = shown(board(4, 3, {}), tabletArea, Qt::LeftToRight);
        QVERIFY(grid);
        struct Releases : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::MouseButtonRelease) ++count;
                return false;
            }
        } releases;
        grid->contentWidget()->installEventFilter(&releases);
        test::Finger finger(*grid);
        const QPoint at = test::centreInWindow(*grid->contentWidget());
        finger.press(at);
        grid->setTiles({tile("a", 0, 0), tile("b", 1, 1), tile("c", 3, 2)});
        QCOMPARE(grid->tileCount(), 3);
        QVERIFY(grid->tileWidget(QStringLiteral("a"))->isVisible());
        finger.release(at);
        QCOMPARE(releases.count, 1);
    }

    // A board that stops scrolling, and starts again, opens at its start edge.
    void scrollPositionResetsWithScrollability() {
        const TileList beyond{tile("a", 0, 0), tile("b", 5, 1)};
        auto grid = shown(board(6, 2, beyond, 4), scrollingArea, Qt::LeftToRight);
        QVERIFY(grid);
        QVERIFY(grid->scrollByOneColumn(false));
        QCOMPARE(grid->scrollOffset(), 210.0);
        grid->setTiles({tile("a", 0, 0), tile("b", 4, 1)});
        // Still scrolling: the position stays, held within the shorter content.
        QCOMPARE(grid->maxScrollOffset(), 5 * 202.0 + 4 * 8 - 895);
        QCOMPARE(grid->scrollOffset(), grid->maxScrollOffset());
        grid->setTiles({tile("a", 0, 0)});
        QVERIFY(!grid->gridLayout().scrollsSideways);
        grid->setTiles(beyond);
        QCOMPARE(grid->scrollOffset(), 0.0);
        QVERIFY(grid->isIndicatorShown(false));
    }

    // A click on a tile reports that tile.
    void tapReportsTile() {
        auto grid = shown(board(4, 3, {tile("a", 0, 0), tile("b", 2, 1)}), tabletArea, Qt::LeftToRight);
        QVERIFY(grid);
        QStringList tapped;
        connect(grid.get(), &TileGrid::tileTapped, grid.get(),
                [&tapped](const TileEntity& entity) { tapped << entity.id; });
        QTest::mouseClick(grid->tileWidget(QStringLiteral("b")), Qt::LeftButton);
        QCOMPARE(tapped, QStringList{QStringLiteral("b")});
        // After an update the same widget reports the new entity.
        grid->setTiles({tile("a", 0, 0), renamed(tile("b", 2, 1), QStringLiteral("new"))});
        connect(grid.get(), &TileGrid::tileTapped, grid.get(),
                [&tapped](const TileEntity& entity) { tapped << entity.wordHebrew; });
        QTest::mouseClick(grid->tileWidget(QStringLiteral("b")), Qt::LeftButton);
        QCOMPARE(tapped, (QStringList{QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("new")}));
    }

    // Tiles whose id stays keep their widget; removed ids lose theirs; resizing only moves them.
    void keepsWidgetsById() {
        const TilePtr a = tile("a", 0, 0);
        const TilePtr b = tile("b", 1, 0);
        const TilePtr c = tile("c", 2, 0);
        auto grid = shown(board(4, 3, {a, b, c}), tabletArea, Qt::LeftToRight);
        QVERIFY(grid);
        const QPointer<WordTile> widgetA = grid->tileWidget(QStringLiteral("a"));
        const QPointer<WordTile> widgetB = grid->tileWidget(QStringLiteral("b"));
        const QPointer<WordTile> widgetC = grid->tileWidget(QStringLiteral("c"));

        const TilePtr movedA = std::make_shared<const TileEntity>(a->copyWith({.gridColumn = 3, .gridRow = 2}));
        grid->setTiles({tile("d", 0, 1), movedA, b});
        QCOMPARE(grid->tileCount(), 3);
        QCOMPARE(grid->tileWidget(QStringLiteral("a")), widgetA.data());
        QCOMPARE(grid->tileWidget(QStringLiteral("b")), widgetB.data());
        QVERIFY(widgetC.isNull());
        QVERIFY(grid->tileWidget(QStringLiteral("d")));
        QCOMPARE(widgetA->tile().gridColumn, 3);
        QCOMPARE(inGrid(widgetA, grid.get()), QRect(764, 424, 244, 200));

        grid->resize(1216, 632);
        QCOMPARE(grid->tileWidget(QStringLiteral("a")), widgetA.data());
        QCOMPARE(
            inGrid(widgetA, grid.get()).topLeft(),
            snappedRect(grid->gridLayout().tileRects[1].translated(grid->gridLayout().viewport.topLeft())).topLeft());
        QVERIFY(inGrid(widgetA, grid.get()).x() > 764);
    }

    // The band sits in its box above the grid with the grid's gap and padding; its taps are the grid's taps.
    void band() {
        auto config = board(4, 4, {tile("a", 0, 0)});
        config.showBand = true;
        config.bandTiles = DynamicRowNotifier::normalized({tile("x", 0, 0), tile("y", 0, 0)});
        config.bandRows = 4;
        config.backgroundColor = QColor(Qt::yellow);
        DynamicRowNotifier state;
        auto grid = std::make_unique<TileGrid>(config, nullptr, &state);
        grid->setAnimationsEnabled(false);
        grid->resize(1016, 768);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        const auto& layout = grid->gridLayout();
        DynamicRowBandView* band = grid->bandView();
        QVERIFY(band);
        QCOMPARE(QRect(band->pos(), band->size()), snappedRect(layout.bandBox));
        QCOMPARE(band->config().gap, layout.gap);
        QCOMPARE(band->config().verticalPadding, layout.gap);
        QCOMPARE(band->config().columnsShown, 8);
        QCOMPARE(band->config().backgroundColor, QColor(Qt::yellow));
        // bandRows equal to the grid's: the band row is as high as a grid row.
        QCOMPARE(layout.bandHeight, layout.cellHeight);
        QCOMPARE(inGrid(grid->tileWidget(QStringLiteral("a")), grid.get()).top(), qRound(layout.viewport.top()));

        QStringList tapped;
        connect(grid.get(), &TileGrid::tileTapped, grid.get(),
                [&tapped](const TileEntity& entity) { tapped << entity.id; });
        const auto views = band->tileViews();
        QVERIFY(!views.empty() && views[1]);
        QTest::mouseClick(views[1], Qt::LeftButton);
        QCOMPARE(tapped, QStringList{QStringLiteral("y")});

        grid->setBand(false, {}, std::nullopt, std::nullopt);
        QVERIFY(!grid->bandView());
        QVERIFY(grid->gridLayout().bandBox.isNull());
    }

    // Magnified, the enlarged content goes into a MagnifiedViewport, and comes back when the magnifier is off.
    void magnifier() {
        TileList tiles;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 6; ++c) tiles.push_back(tile(QStringLiteral("t%1_%2").arg(c).arg(r), c, r));
        auto config = board(6, 8, tiles);
        config.magnify = true;
        config.backgroundColor = QColor(Qt::blue);
        // A phone in portrait.
        auto grid = shown(config, QSize(400, 700), Qt::RightToLeft);
        QVERIFY(grid);
        const auto& layout = grid->gridLayout();
        QCOMPARE(layout.magnifierColumns, 3);
        QCOMPARE(layout.magnifierRows, 5);
        MagnifiedViewport* viewport = grid->magnifiedViewport();
        QVERIFY(viewport);
        QCOMPARE(viewport->child(), grid->contentWidget());
        QCOMPARE(viewport->fadeColor(), QColor(Qt::blue));
        QCOMPARE(viewport->contentSize(),
                 QSize(qRound(6 * layout.cellWidth + 5 * layout.gap), qRound(8 * layout.cellHeight + 7 * layout.gap)));
        QVERIFY(!grid->scrollIndicator(true)->isVisible());
        const QPointer<WordTile> first = grid->tileWidget(QStringLiteral("t0_0"));

        grid->setMagnify(false);
        QVERIFY(!grid->magnifiedViewport());
        QVERIFY(grid->contentWidget()->isVisible());
        QCOMPARE(grid->tileWidget(QStringLiteral("t0_0")), first.data());
        QVERIFY(first->isVisible());
        QCOMPARE(grid->contentWidget()->size(), snappedRect(grid->gridLayout().viewport).size());
    }
};

QTEST_MAIN(TestTileGrid)
#include "test_tile_grid.moc"
