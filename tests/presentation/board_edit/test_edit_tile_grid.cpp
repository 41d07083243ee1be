/*
 * Drives EditTileGrid through real touch and mouse input and checks both what it shows and what it
 * writes. open() stores tiles parsed from a compact "id@column,row:WxH" layout. It wires the
 * grid's services to recorders for editor requests, scripted editor answers, messages, undo
 * reports and the shared dynamic row, then shows the grid with animations off. Writes go through
 * CountingTiles, so tests can insist that each user action is one applyTileWrites call with one
 * undo entry and no single-tile writes. stored() and undoKinds() read the database, shown() reads
 * the grid's own view, and undoing through the store's undo service should bring back the earlier
 * layout.
 */
#include <QApplication>
#include <QLabel>
#include <QPointingDevice>
#include <QtTest>
#include <memory>

#include "core/theme/category_colors.h"
#include "data/database/sql_connection.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board_edit/dynamic_row_band.h"
#include "presentation/board_edit/edit_grid_widgets.h"
#include "presentation/board_edit/edit_tile_grid.h"
#include "presentation/widgets/empty_cell.h"
#include "presentation/widgets/magnified_viewport.h"
#include "presentation/widgets/word_tile.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/grid_plan_text.h"
#include "support/window_input.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardStoreFixture;
using tovaka::test::Finger;

// Lets Qt::LayoutDirection be a QTest data column type for the left-to-right and right-to-left
// rows.
Q_DECLARE_METATYPE(Qt::LayoutDirection)

namespace {

// The one board every test stores tiles on and undoes against.
const QString kBoard = QStringLiteral("board-1");

// The tile store with a count of its writes and a failure to inject into the next action.
class CountingTiles : public TileRepository {
public:
    // Holds the fixture's repository by reference, so cleanup() releases tiles_ before store_.
    explicit CountingTiles(TileRepository& inner) : inner_(inner) {}

    // Calls to applyTileWrites, the batched write each grid action is expected to use.
    int actions = 0;
    // Calls to the one-tile create, update and delete methods, which the grid tests expect never
    // to happen.
    int singleWrites = 0;
    // One-shot: the next applyTileWrites fails and the flag resets, so later writes pass through.
    bool failNext = false;

    QCoro::Task<TileList> getTilesForBoard(QString boardId) override { return inner_.getTilesForBoard(boardId); }
    QCoro::Task<std::shared_ptr<const TileEntity>> getTileById(QString id) override { return inner_.getTileById(id); }
    QCoro::Task<int> getMaxSortOrder(QString boardId) override { return inner_.getMaxSortOrder(boardId); }
    Watched<TileList> watchTilesForBoard(QString boardId) override { return inner_.watchTilesForBoard(boardId); }
    QCoro::Task<void> createTile(TileEntity tile) override {
        ++singleWrites;
        return inner_.createTile(std::move(tile));
    }
    QCoro::Task<void> updateTile(TileEntity tile) override {
        ++singleWrites;
        return inner_.updateTile(std::move(tile));
    }
    QCoro::Task<void> deleteTile(QString id) override {
        ++singleWrites;
        return inner_.deleteTile(std::move(id));
    }
    QCoro::Task<void> applyTileWrites(TileWrites writes, std::optional<UndoRecord> undo) override {
        ++actions;
        if (failNext) {
            failNext = false;
            return failing();
        }
        return inner_.applyTileWrites(std::move(writes), std::move(undo));
    }
    QCoro::Task<std::vector<RecordedSoundItem>> getDistinctRecordedAudio() override {
        return inner_.getDistinctRecordedAudio();
    }
    QCoro::Task<QStringList> getDistinctCustomImages() override { return inner_.getDistinctCustomImages(); }

private:
    // co_return makes this a coroutine, so the throw is stored in the task and surfaces when the
    // grid awaits it, as a failed database write would.
    static QCoro::Task<void> failing() {
        throw std::runtime_error("disk full");
        co_return;
    }
    TileRepository& inner_;
};

// Answers in place of the tile editor: each request is appended to seen and the given answer is
// returned without waiting.
QCoro::Task<std::optional<TileEditResult>> scriptedEditor(std::optional<TileEditResult> answer,
                                                          std::vector<TileEditRequest>* seen, TileEditRequest request) {
    seen->push_back(std::move(request));
    co_return answer;
}

}  // namespace

class TestEditTileGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<BoardStoreFixture> store_;
    // The grid writes through this wrapper; the helpers read the fixture's repository directly.
    std::unique_ptr<CountingTiles> tiles_;
    CategoryColors colors_;
    std::unique_ptr<QWidget> window_;
    EditTileGrid* grid_ = nullptr;
    // Texts the grid passed to showMessage, in order.
    QStringList messages_;
    std::vector<TileEditRequest> editorRequests_;
    std::optional<TileEditResult> editorAnswer_;
    // Board ids the grid reported through undoTriggered after a swipe.
    QStringList undoReports_;
    // Applied to the board's configuration before the grid is built; the window's size.
    std::function<void(EditGridConfig&)> configure_;
    // The shared row the band reads and edits; as a member it outlives each test, so init() clears
    // and hides it.
    DynamicRowNotifier dynamicRow_;
    // Window and grid size, reset to 800 by 500 in init(); the magnifier test sets portrait or
    // landscape before open().
    QSize windowSize_{800, 500};

    // Stores the tiles and shows them on a grid of the given size, with every animation off.
    void open(int columns, int rows, const QString& layout, Qt::LayoutDirection direction = Qt::LeftToRight,
              int visibleColumns = 0, bool editable = true) {
        // Tiles parsed from the layout text are given kBoard before being stored.
        for (const TileEntity& t : test::gridTiles(layout)) {
            TileEntity stored = t.copyWith({.boardId = kBoard});
            store_->addTile(stored);
        }
        EditGridServices services{.tiles = *tiles_,
                                  .undo = store_->undo(),
                                  .openTileEditor =
                                      [this](TileEditRequest request) {
                                          // The lambda reads editorAnswer_ at each call, so a test
                                          // may change the answer between edits.
                                          return scriptedEditor(editorAnswer_, &editorRequests_, std::move(request));
                                      },
                                  .showMessage = [this](const QString& m) { messages_ << m; },
                                  .undoTriggered = [this](const QString& id) { undoReports_ << id; },
                                  .dynamicRow = &dynamicRow_};
        EditGridConfig config;
        // The grid starts from the rows the store returns, so it begins in step with stored().
        config.tiles = awaitTask(store_->tiles().getTilesForBoard(kBoard));
        config.columns = columns;
        config.rows = rows;
        config.visibleColumns = visibleColumns;
        config.contentEditable = editable;
        config.boardId = kBoard;
        config.boardColor = Qt::white;
        config.tileStyle = std::make_shared<WordTileStyle>(WordTileStyle{.categoryColors = colors_});
        // configure_ runs last, so it can override any default set above.
        if (configure_) configure_(config);
        window_ = std::make_unique<QWidget>();
        window_->resize(windowSize_);
        window_->setLayoutDirection(direction);
        grid_ = new EditTileGrid(std::move(services), std::move(config), window_.get());
        // With animations off, selection, overlay and scroll state settle without waiting for
        // transitions.
        grid_->setAnimationsEnabled(false);
        grid_->setGeometry(QRect(QPoint(0, 0), windowSize_));
        // The screen feeds the board's watched tiles back to the grid.
        connect(grid_, &EditTileGrid::multiSelectChanged, this, [this](bool on) {
            // The grid only reports the change; feeding multiSelect back through setConfig is what
            // makes it take effect.
            EditGridConfig next = grid_->config();
            next.multiSelect = on;
            grid_->setConfig(std::move(next));
        });
        window_->show();
        // Input only reaches the window once it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // What the store holds now, as "id@column,row" in board order, and the kinds of the undo entries.
    QString stored() {
        QStringList parts;
        for (const auto& t : awaitTask(store_->tiles().getTilesForBoard(kBoard)))
            parts << QStringLiteral("%1@%2,%3").arg(t->id).arg(t->gridColumn).arg(t->gridRow);
        return parts.join(' ');
    }
    // Same format as stored() but from the grid's current tiles, so the two differ while a write
    // is pending or after a failure.
    QString shown() {
        QStringList parts;
        for (const TileEntity& t : grid_->tiles())
            parts << QStringLiteral("%1@%2,%3").arg(t.id).arg(t.gridColumn).arg(t.gridRow);
        return parts.join(' ');
    }
    QStringList undoKinds() {
        return awaitTask(store_->db().run<QStringList>([](SqlConnection& c) {
            QStringList kinds;
            for (const auto& row :
                 c.query(R"(SELECT "action_type" FROM "undo_entries" ORDER BY "sequence_number")").rows)
                kinds << std::get<QString>(row.front());
            return kinds;
        }));
    }
    // Keeps the vector's order, which the multi-select checks rely on.
    static QStringList ids(const std::vector<QString>& list) { return QStringList(list.begin(), list.end()); }
    // Pushes the stored tiles into the grid, as a watch on the board would.
    void refeed() { grid_->setTiles(awaitTask(store_->tiles().getTilesForBoard(kBoard))); }

    // Cell rectangles are in the layer's coordinates, which the band or scrolling may offset;
    // mapping to the window gives the point a finger touches.
    QPoint cellCentre(int column, int row) {
        return grid_->layer()->mapTo(window_.get(), grid_->cellRect(column, row).center().toPoint());
    }
    // Press and release at once on the tile widget's centre, too quick for a long press to lift
    // it.
    void tap(const QString& id) {
        Finger finger(*window_);
        const QPoint at = grid_->tileWidget(id)->mapTo(window_.get(), grid_->tileWidget(id)->rect().center());
        finger.press(at);
        finger.release(at);
    }
    // Press and hold at the cell, carry it to the other one and let go.
    bool drag(GridCell from, GridCell to) {
        Finger finger(*window_);
        finger.press(cellCentre(from.column, from.row));
        // Waits up to 2 seconds for the long press to lift the tile; false means no drag started.
        if (!QTest::qWaitFor([this] { return grid_->isDragging(); }, 2000)) return false;
        finger.glide(cellCentre(from.column, from.row), cellCentre(to.column, to.row));
        finger.release(cellCentre(to.column, to.row));
        return true;
    }

    // Row tiles in the shared dynamic row, as the generation leaves them.
    void fillRow(const QStringList& ids) {
        TileList row;
        for (int i = 0; i < ids.size(); ++i) {
            TileEntity t = BoardStoreFixture::tile(ids[i], kBoard, ids[i]);
            t.isDynamicRow = true;
            t.gridColumn = i;
            row.push_back(std::make_shared<const TileEntity>(t));
        }
        dynamicRow_.setTiles(row, std::nullopt);
    }
    QStringList rowIds() {
        QStringList ids;
        // "id@column" in row order, for checking order and columns after band edits.
        for (const auto& t : dynamicRow_.state().tiles) ids << QStringLiteral("%1@%2").arg(t->id).arg(t->gridColumn);
        return ids;
    }

private Q_SLOTS:
    // A fresh store holding kBoard and a new counting wrapper per test; the members that outlive
    // tests are reset by hand.
    void init() {
        store_ = std::make_unique<BoardStoreFixture>();
        store_->addBoard(kBoard);
        tiles_ = std::make_unique<CountingTiles>(store_->tiles());
        messages_.clear();
        editorRequests_.clear();
        editorAnswer_.reset();
        undoReports_.clear();
        configure_ = nullptr;
        windowSize_ = QSize(800, 500);
        dynamicRow_.clearTiles();
        dynamicRow_.hide();
    }
    // The window, which owns the grid, goes first, and the wrapper goes before the store it refers
    // to.
    void cleanup() {
        window_.reset();
        grid_ = nullptr;
        tiles_.reset();
        store_.reset();
    }

    // Drops in both directions: what the store holds afterwards, as one action with one undo entry, and the undo
    // that brings every tile back.
    void dropMovesWithOneEntry_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("group");    // multi-selected before the drag; empty: a single tile
        QTest::addColumn<QList<int>>("path");  // from column, row to column, row (the grab cell and the drop cell)
        QTest::addColumn<QString>("after");
        for (const auto& [direction, name] : {std::pair{Qt::LeftToRight, "ltr"}, std::pair{Qt::RightToLeft, "rtl"}}) {
            const QByteArray d(name);
            // Grab and drop cells are logical columns, so the same rows hold right to left;
            // cellCentre finds the mirrored screen point.
            QTest::newRow(d + ": single tile to a free cell") << direction << 3 << 2 << "a@0,0 b@1,0"
                                                              << "" << QList<int>{0, 0, 2, 1} << "a@2,1 b@1,0";
            // A displaced tile takes the old cell of the tile that covers it: b, covered by a,
            // goes to a's former 0,0.
            QTest::newRow(d + ": two tiles swap") << direction << 3 << 2 << "a@0,0 b@2,1"
                                                  << "" << QList<int>{0, 0, 2, 1} << "a@2,1 b@0,0";
            // A two-wide a dropped at column 2 would pass the third column, so it starts at 1; b,
            // now under it, goes to a's old 0,0.
            QTest::newRow(d + ": wide tile clamped, covered tile displaced")
                << direction << 3 << 2 << "a@0,0:2x1 b@2,1"
                << "" << QList<int>{0, 0, 2, 1} << "a@1,1 b@0,0";
            // Both selected tiles move by the same offset; c goes to a's old cell and d to b's,
            // the tiles that cover them.
            QTest::newRow(d + ": group displaces two tiles")
                << direction << 4 << 2 << "a@0,0 b@1,0 c@2,0 d@3,0"
                << "a b" << QList<int>{0, 0, 2, 0} << "a@2,0 b@3,0 c@0,0 d@1,0";
            // Grabbing b and dropping at 3,1 moves the group by two columns and one row; c,
            // covered by b, goes to b's old 1,0.
            QTest::newRow(d + ": group stops at the edge") << direction << 4 << 2 << "a@0,0 b@1,0 c@3,1"
                                                           << "a b" << QList<int>{1, 0, 3, 1} << "a@2,1 b@3,1 c@1,0";
        }
    }
    void dropMovesWithOneEntry() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QString, layout);
        QFETCH(QString, group);
        QFETCH(QList<int>, path);
        QFETCH(QString, after);
        open(columns, rows, layout, direction);
        const QString before = stored();
        const QStringList members = group.split(' ', Qt::SkipEmptyParts);
        for (const QString& id : members) tap(id);
        if (!members.isEmpty()) QCOMPARE(ids(grid_->multiSelectedIds()), members);
        QSignalSpy selectionEnded(grid_, &EditTileGrid::multiSelectChanged);

        QVERIFY(drag({path[0], path[1]}, {path[2], path[3]}));
        // The grid shows the result as soon as the finger lifts, before the write lands, which is
        // why the undo entry is awaited with QTRY.
        QCOMPARE(shown(), after);
        QVERIFY(!grid_->isDragging());
        QTRY_COMPARE(undoKinds(), QStringList{"moveTiles"});
        QCOMPARE(stored(), after);
        // The whole drop is one batched write, however many tiles it moves.
        QCOMPARE(tiles_->actions, 1);
        QCOMPARE(tiles_->singleWrites, 0);
        // A group drop keeps its selection; a single drop clears it.
        QCOMPARE(grid_->multiSelectedIds().size(), std::size_t(members.size()));
        if (members.isEmpty()) QCOMPARE(selectionEnded.size(), 1);

        // The grid is idle again: a tap on another tile is that tile's.
        if (members.isEmpty()) {
            tap("b");
            QCOMPARE(grid_->selectedTileId(), std::optional<QString>("b"));
            QCOMPARE(stored(), after);
        }

        // A single undo puts every moved and displaced tile back.
        QVERIFY(awaitTask(store_->undo().undo(kBoard)));
        QCOMPARE(stored(), before);
    }

    void dropOnItsOwnCellWritesNothing() {
        open(3, 2, "a@0,0 b@1,0");
        Finger finger(*window_);
        finger.press(cellCentre(0, 0));
        QVERIFY(QTest::qWaitFor([this] { return grid_->isDragging(); }));
        finger.glide(cellCentre(0, 0), cellCentre(1, 1));
        // Over another cell the preview is the dragged group's outline; back on its own cell there
        // is one refused preview.
        QVERIFY(!grid_->dropPreviews().empty());
        QCOMPARE(grid_->dropPreviews().front().kind, EditTileGrid::PreviewKind::group);
        finger.glide(cellCentre(1, 1), cellCentre(0, 0));
        QCOMPARE(grid_->dropPreviews().size(), std::size_t(1));
        QCOMPARE(grid_->dropPreviews().front().kind, EditTileGrid::PreviewKind::refused);
        finger.release(cellCentre(0, 0));
        // Releasing on its own cell writes nothing and leaves the layout as it was.
        QCOMPARE(tiles_->actions, 0);
        QCOMPARE(shown(), QStringLiteral("a@0,0 b@1,0"));
    }

    void dropPreviewsShowDisplacedTiles() {
        open(3, 2, "a@0,0 b@2,1");
        Finger finger(*window_);
        finger.press(cellCentre(0, 0));
        QVERIFY(QTest::qWaitFor([this] { return grid_->isDragging(); }));
        finger.glide(cellCentre(0, 0), cellCentre(2, 1));
        const auto previews = grid_->dropPreviews();
        QCOMPARE(previews.size(), std::size_t(2));
        // The first preview is the dragged tile at the drop cell; the second marks a's old cell,
        // where covered b would go.
        QCOMPARE(previews[0].rect, grid_->cellRect(2, 1));
        QCOMPARE(previews[1].kind, EditTileGrid::PreviewKind::displaced);
        QCOMPARE(previews[1].rect, grid_->cellRect(0, 0));
        finger.release(cellCentre(2, 1));
    }

    // A press held long enough to lift the tile but released within 8 pixels of travel is a tap.
    void shortTravelIsATap() {
        open(3, 2, "a@0,0 b@1,0");
        Finger finger(*window_);
        const QPoint at = cellCentre(0, 0);
        finger.press(at);
        QVERIFY(QTest::qWaitFor([this] { return grid_->isDragging(); }));
        // 5 pixels stays within the 8-pixel limit, so the release selects a rather than dropping
        // it.
        finger.move(at + QPoint(5, 0));
        finger.release(at + QPoint(5, 0));
        QCOMPARE(tiles_->actions, 0);
        QCOMPARE(grid_->selectedTileId(), std::optional<QString>("a"));
    }

    // A failed write shows the error and shows the board as stored again.
    void failedDropShowsTheErrorAndRereads() {
        open(3, 2, "a@0,0 b@2,1");
        tiles_->failNext = true;
        QVERIFY(drag({0, 0}, {2, 1}));
        // The thrown error text reaches showMessage after a fixed prefix.
        QTRY_COMPARE(messages_, QStringList{"שגיאה: disk full"});
        // The grid goes back to the stored layout instead of keeping the dropped one.
        QTRY_COMPARE(shown(), QStringLiteral("a@0,0 b@2,1"));
        QCOMPARE(undoKinds(), QStringList{});
    }

    void protectedBoardIgnoresEverything() {
        // An answer is ready, so an editor call would create a tile; the check below shows none
        // was made.
        editorAnswer_ = TileEditSaved{test::gridTiles("n@2,1").front()};
        open(3, 2, "a@0,0 b@1,0", Qt::LeftToRight, 0, false);
        Finger finger(*window_);
        finger.press(cellCentre(0, 0));
        // Held for three long-press times without a drag starting.
        QTest::qWait(3 * EditTileGrid::longPressMs);
        QVERIFY(!grid_->isDragging());
        finger.release(cellCentre(0, 0));
        QVERIFY(!grid_->selectedTileId());
        grid_->emptyCellAt(2, 1)->activate();
        QVERIFY(editorRequests_.empty());
    }

    // Boards from the old layout keep every tile in the first cell: laid out in reading order and written once,
    // in one action without an undo entry; protected boards are shown laid out but never written.
    void legacyLayoutRepair_data() {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("actions");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("editable") << true << 1 << "a@0,0 b@1,0 c@2,0 d@0,1";
        QTest::newRow("protected") << false << 0 << "a@0,0 b@0,0 c@0,0 d@0,0";
    }
    void legacyLayoutRepair() {
        QFETCH(bool, editable);
        QFETCH(int, actions);
        QFETCH(QString, storedAfter);
        // Every tile sits in 0,0, the old layout's mark.
        open(3, 2, "a@0,0 b@0,0 c@0,0 d@0,0", Qt::LeftToRight, 0, editable);
        // The grid lays them out in reading order at once: three per row in a 3-column grid, so d
        // goes to 0,1.
        QCOMPARE(shown(), QStringLiteral("a@0,0 b@1,0 c@2,0 d@0,1"));
        // The store has not caught up yet: the old rows arrive again, as a new list.
        EditGridConfig again = grid_->config();
        TileList copies;
        for (const auto& t : again.tiles) copies.push_back(std::make_shared<const TileEntity>(*t));
        again.tiles = copies;
        // The same rows arriving again as fresh pointers must not start a second repair, so an
        // editable board still shows exactly one action.
        grid_->setConfig(again);
        QTRY_COMPARE(stored(), storedAfter);
        QCOMPARE(tiles_->actions, actions);
        QCOMPARE(tiles_->singleWrites, 0);
        // The repair has no undo entry, so it cannot be undone back to the old layout.
        QCOMPARE(undoKinds(), QStringList{});
    }

    // Column 0 sits at the board's start edge. With TOVAKA_REVIEW_DIR set, the grid is also saved as a picture
    // with a group selected and a drag preview showing, for a person to look at.
    void startEdgeFollowsTheDirection_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("ltr") << Qt::LeftToRight;
        QTest::newRow("rtl") << Qt::RightToLeft;
    }
    void startEdgeFollowsTheDirection() {
        QFETCH(Qt::LayoutDirection, direction);
        // a is two wide and e two tall, so the six tiles fill 8 of the 15 cells.
        open(5, 3, "a@0,0:2x1 b@2,0 c@3,0 d@0,1 e@1,1:1x2 f@4,2", direction, 0);
        const QRect first = grid_->tileWidget("a")->geometry();
        const QRect last = grid_->tileWidget("f")->geometry();
        // Column 0 is on the left only for left to right.
        QCOMPARE(first.center().x() < last.center().x(), direction == Qt::LeftToRight);
        QVERIFY(grid_->emptyCellAt(0, 2));
        QCOMPARE(grid_->emptyCellCount(), 15 - 8);

        const QString dir = qEnvironmentVariable("TOVAKA_REVIEW_DIR");
        // Without the picture directory set, the test ends here.
        if (dir.isEmpty()) return;
        tap("b");
        tap("c");
        Finger finger(*window_);
        finger.press(cellCentre(2, 0));
        QVERIFY(QTest::qWaitFor([this] { return grid_->isDragging(); }));
        finger.glide(cellCentre(2, 0), cellCentre(0, 2));
        window_->grab().save(dir + QStringLiteral("/edit_grid_%1.png").arg(QTest::currentDataTag()));
        finger.release(cellCentre(0, 2));
        // The group drop is stored before the selected-tile picture is taken.
        QTRY_COMPARE(undoKinds(), QStringList{"moveTiles"});
        grid_->deselectAllTiles();
        tap("a");
        QTRY_VERIFY(grid_->selectionOverlay());
        window_->grab().save(dir + QStringLiteral("/edit_grid_%1_selected.png").arg(QTest::currentDataTag()));
    }

    // ---- Selection ----

    void tapSelectsAndTappingAgainDeselects() {
        open(3, 2, "a@0,0 b@1,0");
        tap("a");
        QCOMPARE(grid_->selectedTileId(), std::optional<QString>("a"));
        QTRY_VERIFY(grid_->selectionOverlay());
        tap("a");
        QVERIFY(!grid_->selectedTileId());
        QTRY_VERIFY(!grid_->selectionOverlay());
        tap("a");
        QTRY_VERIFY(grid_->selectionOverlay());
    }

    void secondTapStartsMultiSelect() {
        open(3, 2, "a@0,0 b@1,0 c@2,0");
        QList<QString> events;
        connect(grid_, &EditTileGrid::multiSelectChanged, this,
                [&](bool on) { events << QString("multi %1").arg(on); });
        connect(grid_, &EditTileGrid::selectionCountChanged, this,
                [&](int n) { events << QString("count %1").arg(n); });
        tap("b");
        tap("a");
        QCOMPARE(ids(grid_->multiSelectedIds()), (QStringList{"b", "a"}));
        // Tapping a second tile turns multi-select on first, then reports two selected.
        QCOMPARE(events, (QList<QString>{"multi 1", "count 2"}));
        events.clear();
        tap("b");  // toggled off: one left, singly selected with its overlay
        // Dropping back to one selected reports count 0 before multi-select ends, and a becomes
        // the single selection.
        QCOMPARE(events, (QList<QString>{"count 0", "multi 0"}));
        QCOMPARE(grid_->selectedTileId(), std::optional<QString>("a"));
        QTRY_VERIFY(grid_->selectionOverlay());
    }

    void selectAllThenDeselectAll() {
        open(3, 2, "a@0,0 b@1,0 c@2,0");
        tap("a");
        tap("b");
        grid_->selectAllTiles();
        QVERIFY(grid_->allSelected());
        QSignalSpy multi(grid_, &EditTileGrid::multiSelectChanged);
        grid_->deselectAllTiles();
        // Deselecting all ends multi-select with a single false signal.
        QCOMPARE(multi.size(), 1);
        QCOMPARE(multi.front().front().toBool(), false);
        QVERIFY(!grid_->allSelected());
    }

    void deleteSelectionIsOneEntry() {
        open(3, 2, "a@0,0 b@1,0 c@2,0 d@0,1");
        tap("a");
        tap("b");
        tap("d");
        // The three selected tiles go in one action with one deleteTiles entry, and one undo
        // restores all of them.
        awaitTask(grid_->deleteSelectedTiles());
        QCOMPARE(stored(), QStringLiteral("c@2,0"));
        QCOMPARE(undoKinds(), QStringList{"deleteTiles"});
        QCOMPARE(tiles_->actions, 1);
        QVERIFY(awaitTask(store_->undo().undo(kBoard)));
        QCOMPARE(stored(), QStringLiteral("a@0,0 b@1,0 c@2,0 d@0,1"));
    }

    // The arrows offered follow the tile's place: none past the grid's last column or row, none below span 1.
    void overlayOffersTheArrowsThatFit_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("arrows");
        // At 0,0 of a 3 by 2 grid there is room forward and down; span 1 allows no shrinking.
        QTest::newRow("1x1 in the corner") << "a@0,0"
                                           << "forward down";
        // A 2 by 2 tile at column 1 reaches the last column and row, so it can only shrink.
        QTest::newRow("wide and tall at the end") << "a@1,0:2x2"
                                                  << "back up";
        // A 1 by 1 tile in the last column and row can neither grow nor shrink.
        QTest::newRow("at the last column") << "a@2,1"
                                            << "";
    }
    void overlayOffersTheArrowsThatFit() {
        QFETCH(QString, layout);
        QFETCH(QString, arrows);
        open(3, 2, layout);
        tap("a");
        QTRY_VERIFY(grid_->selectionOverlay());
        using G = EditSelectionButton::Glyph;
        QStringList got;
        const std::pair<G, const char*> names[] = {
            {G::growForward, "forward"}, {G::shrinkBack, "back"}, {G::growDown, "down"}, {G::shrinkUp, "up"}};
        for (const auto& [glyph, name] : names)
            if (grid_->selectionOverlay()->button(glyph)) got << name;
        QCOMPARE(got.join(' '), arrows);
        // The edit button is offered in every case.
        QVERIFY(grid_->selectionOverlay()->button(G::edit));
    }

    void resizeDisplacesWithOneEntry() {
        open(3, 2, "t@0,0 n@1,0 m@0,1");
        tap("t");
        QTRY_VERIFY(grid_->selectionOverlay());
        // Growing t forward covers n at 1,0, which moves to the free 1,1; both changes are one
        // moveTiles entry.
        grid_->selectionOverlay()->button(EditSelectionButton::Glyph::growForward)->activate();
        QTRY_COMPARE(undoKinds(), QStringList{"moveTiles"});
        QCOMPARE(stored(), QStringLiteral("t@0,0 n@1,1 m@0,1"));
        QCOMPARE(awaitTask(store_->tiles().getTileById("t"))->gridColumnSpan, 2);
    }

    void refusedResizeShakesAndWritesNothing() {
        open(2, 1, "t@0,0 n@1,0");
        tap("t");
        QTRY_VERIFY(grid_->selectionOverlay());
        auto* overlay = grid_->selectionOverlay();
        // In a 2 by 1 grid with n beside it, t cannot grow, so the overlay shakes by 8 and settles
        // back to 0.
        grid_->selectionOverlay()->button(EditSelectionButton::Glyph::growForward)->activate();
        QCOMPARE(overlay->shakeOffset(), 8.0);
        QTRY_COMPARE(overlay->shakeOffset(), 0.0);
        QCOMPARE(tiles_->actions, 0);
        QVERIFY(messages_.isEmpty());
        QCOMPARE(undoKinds(), QStringList{});
    }

    // ---- The tile editor ----

    void emptyCellCreatesATile() {
        TileEntity fresh = test::gridTiles("n@2,1").front().copyWith({.boardId = kBoard});
        editorAnswer_ = TileEditSaved{fresh};
        open(3, 2, "a@0,0");
        grid_->emptyCellAt(2, 1)->activate();
        // The request names the empty cell and carries no tile, since a new one is to be made.
        QCOMPARE(editorRequests_.size(), std::size_t(1));
        QCOMPARE(editorRequests_[0].column, 2);
        QCOMPARE(editorRequests_[0].row, 1);
        QVERIFY(!editorRequests_[0].tile);
        QTRY_COMPARE(undoKinds(), QStringList{"createTile"});
        QCOMPARE(stored(), QStringLiteral("a@0,0 n@2,1"));
    }

    void editedTileOutcomes_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("saved");  // the edited tile as the editor returns it
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<bool>("refused");
        // Saved in the same place: a plain updateTile entry.
        QTest::newRow("same place") << "a@0,0 b@1,0"
                                    << "a@0,0"
                                    << "updateTile"
                                    << "a@0,0 b@1,0" << false;
        // Widened over b in a 2 by 2 grid: b moves to the free 0,1, and the change is stored as
        // moveTiles.
        QTest::newRow("grown over a tile that moves") << "a@0,0 b@1,0"
                                                      << "a@0,0:2x1"
                                                      << "moveTiles"
                                                      << "a@0,0 b@0,1" << false;
        // The tile in the way has nowhere to go: the save is refused (the tile shakes), not stored on top of it.
        QTest::newRow("grown over a tile without room") << "a@0,0 b@1,0 c@0,1 d@1,1"
                                                        << "a@0,0:2x1"
                                                        << ""
                                                        << "a@0,0 b@1,0 c@0,1 d@1,1" << true;
    }
    void editedTileOutcomes() {
        QFETCH(QString, layout);
        QFETCH(QString, saved);
        QFETCH(QString, kinds);
        QFETCH(QString, storedAfter);
        QFETCH(bool, refused);
        editorAnswer_ = TileEditSaved{test::gridTiles(saved).front().copyWith({.boardId = kBoard})};
        open(2, 2, layout);
        tap("a");
        QTRY_VERIFY(grid_->selectionOverlay());
        grid_->selectionOverlay()->button(EditSelectionButton::Glyph::edit)->activate();
        QCOMPARE(editorRequests_.size(), std::size_t(1));
        QCOMPARE(editorRequests_[0].tile->id, QStringLiteral("a"));
        QTRY_VERIFY(!grid_->isEditorOpen());
        QTRY_COMPARE(undoKinds().join(' '), kinds);
        QCOMPARE(tiles_->actions, refused ? 0 : 1);
        // A refusal selects the tile again and shakes its overlay.
        QCOMPARE(grid_->selectedTileId() == std::optional<QString>("a"), refused);
        // Reloads the grid from the store before comparing, so the check is against what was
        // written.
        refeed();
        QCOMPARE(stored(), storedAfter);
        QCOMPARE(tiles_->singleWrites, 0);
    }

    void deletedInTheEditor() {
        editorAnswer_ = TileEditDeleted{"a"};
        open(3, 2, "a@0,0 b@1,0");
        tap("a");
        QTRY_VERIFY(grid_->selectionOverlay());
        grid_->selectionOverlay()->button(EditSelectionButton::Glyph::edit)->activate();
        QTRY_COMPARE(undoKinds(), QStringList{"deleteTile"});
        QCOMPARE(stored(), QStringLiteral("b@1,0"));
    }

    // ---- Scrolling and fingers ----

    void scrollControlsFollowTheDirection_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("visible");
        QTest::addColumn<QString>("atStart");
        QTest::addColumn<QString>("atEnd");
        // Eight columns with four visible: at the start only the control toward the hidden columns
        // shows, on the right for left to right.
        QTest::newRow("ltr") << Qt::LeftToRight << 4 << "right"
                             << "left";
        QTest::newRow("rtl") << Qt::RightToLeft << 4 << "left"
                             << "right";
        // Zero visible columns means all are shown, so there is nothing to scroll.
        QTest::newRow("all columns visible") << Qt::LeftToRight << 0 << ""
                                             << "";
        // Eight of eight visible also leaves nothing to scroll.
        QTest::newRow("visible not below the columns") << Qt::LeftToRight << 8 << ""
                                                       << "";
    }
    void scrollControlsFollowTheDirection() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, visible);
        QFETCH(QString, atStart);
        QFETCH(QString, atEnd);
        open(8, 2, "a@0,0", direction, visible);
        auto shownControls = [this] {
            QStringList s;
            // A control can be visible while faded out, so both isVisible and isShown must hold.
            if (grid_->scrollControl(true)->isVisible() && grid_->scrollControl(true)->isShown()) s << "left";
            if (grid_->scrollControl(false)->isVisible() && grid_->scrollControl(false)->isShown()) s << "right";
            return s.join(' ');
        };
        QCOMPARE(shownControls(), atStart);
        if (atStart.isEmpty()) return;
        // Holding the control: one column at once, then one every repeat until the far end.
        EditGridScrollControl* control = grid_->scrollControl(atStart == "left");
        Finger finger(*window_);
        const QPoint onControl = test::centreInWindow(*control);
        finger.press(onControl);
        // The press scrolls at once by one cell width plus one gap.
        const double step = grid_->cellWidth() + grid_->cellGap();
        QCOMPARE(grid_->scrollOffset(), step);
        // Repeats carry on to the maximum offset, where repeating stops by itself.
        QTRY_COMPARE(grid_->scrollOffset(), grid_->maxScrollOffset());
        QTRY_VERIFY(!control->isRepeating());
        finger.release(onControl);
        // At the far end only the control back toward the start remains.
        QCOMPARE(shownControls(), atEnd);
    }

    void scrollingEndsTheSelection() {
        open(8, 2, "a@0,0", Qt::LeftToRight, 4);
        tap("a");
        QTRY_VERIFY(grid_->selectionOverlay());
        // Scrolling by a column clears the single selection and removes its overlay.
        QVERIFY(grid_->scrollByOneColumn(false));
        QVERIFY(!grid_->selectedTileId());
        QTRY_VERIFY(!grid_->selectionOverlay());
    }

    void dragNearTheEdgeAutoScrolls_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("ltr") << Qt::LeftToRight;
        QTest::newRow("rtl") << Qt::RightToLeft;
    }
    void dragNearTheEdgeAutoScrolls() {
        QFETCH(Qt::LayoutDirection, direction);
        open(8, 2, "a@0,0", direction, 4);
        Finger finger(*window_);
        const QPoint start = cellCentre(0, 0);
        finger.press(start);
        QVERIFY(QTest::qWaitFor([this] { return grid_->isDragging(); }));
        // At the start edge nothing scrolls; at the end edge the view moves toward the further columns.
        const QPoint startEdge(direction == Qt::LeftToRight ? 20 : 780, start.y());
        const QPoint endEdge(direction == Qt::LeftToRight ? 780 : 20, start.y());
        finger.glide(start, startEdge);
        // Three auto-scroll intervals at the start edge leave the offset at 0, as nothing lies
        // before column 0.
        QTest::qWait(3 * EditTileGrid::autoScrollIntervalMs);
        QCOMPARE(grid_->scrollOffset(), 0.0);
        finger.glide(startEdge, endEdge);
        // At the end edge at least two auto-scroll steps happen while the finger rests there.
        QTRY_VERIFY(grid_->scrollOffset() >= 2 * EditTileGrid::autoScrollStep);
        finger.release(endEdge);
        QVERIFY(!grid_->isAutoScrolling());
    }

    // Two fingers swiped sideways: toward the start of the reading direction undoes, the other way redoes;
    // 80 pixels or less does nothing.
    void twoFingerSwipe_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("dx");
        QTest::addColumn<QString>("result");  // where tile a is afterwards
        // a was moved from 0,0 to 2,1 and the move was undone once before the swipe for the redo rows.
        QTest::newRow("ltr left undoes") << Qt::LeftToRight << -81 << "undo";
        QTest::newRow("ltr right redoes") << Qt::LeftToRight << 81 << "redo";
        QTest::newRow("ltr 80 does nothing") << Qt::LeftToRight << -80 << "";
        QTest::newRow("rtl right undoes") << Qt::RightToLeft << 81 << "undo";
        QTest::newRow("rtl left redoes") << Qt::RightToLeft << -81 << "redo";
        // A trigger added below makes every tile update abort, so the undo cannot be applied.
        QTest::newRow("ltr undo that fails") << Qt::LeftToRight << -81 << "fails";
    }
    void twoFingerSwipe() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, dx);
        QFETCH(QString, result);
        open(3, 2, "a@0,0 b@1,0", direction);
        // Makes one moveTiles entry to undo or, after one undo, to redo.
        QVERIFY(drag({0, 0}, {2, 1}));
        QTRY_COMPARE(undoKinds(), QStringList{"moveTiles"});
        const bool redoRow = result == "redo";
        if (redoRow) QVERIFY(awaitTask(store_->undo().undo(kBoard)));
        const QString before = stored();
        if (result == "fails") {
            awaitTask(store_->db().run<void>([](SqlConnection& c) {
                c.executeScript("CREATE TRIGGER f BEFORE UPDATE ON tiles BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
            }));
        }

        QPointingDevice* device = QTest::createTouchDevice();
        // Both fingers start at the same x: the swipe runs from the second finger's touch-down to where the first
        // finger lifts.
        const QPoint p1(300, 250);
        const QPoint p2(300, 350);
        QTest::touchEvent(window_.get(), device).press(0, p1, window_.get());
        QTest::touchEvent(window_.get(), device).stationary(0).press(1, p2, window_.get());
        QTest::touchEvent(window_.get(), device)
            .move(0, p1 + QPoint(dx, 0), window_.get())
            .move(1, p2 + QPoint(dx, 0), window_.get());
        // The first finger lifts while the second stays; dx is the travel from touch-down.
        QTest::touchEvent(window_.get(), device).release(0, p1 + QPoint(dx, 0), window_.get()).stationary(1);
        QTest::touchEvent(window_.get(), device).release(1, p2 + QPoint(dx, 0), window_.get());

        if (result.isEmpty()) {
            // A short wait, so that a late undo or redo would have shown.
            QTest::qWait(50);
            QCOMPARE(stored(), before);
            QVERIFY(undoReports_.isEmpty());
        } else if (result == "fails") {
            // The board stays as it was, and the user is told.
            QTRY_COMPARE(messages_.size(), 1);
            // The failure is shown with the fixed error prefix, and the board is unchanged.
            QVERIFY2(messages_.front().startsWith(QStringLiteral("שגיאה: ")), qPrintable(messages_.front()));
            QCOMPARE(stored(), before);
        } else {
            const QString expected = result == "undo" ? QStringLiteral("a@0,0 b@1,0") : QStringLiteral("a@2,1 b@1,0");
            QTRY_COMPARE(stored(), expected);
            // undoTriggered reports the board id once for the swipe.
            QCOMPARE(undoReports_, QStringList{kBoard});
        }
        // After both fingers lift the grid tracks no pointers.
        QCOMPARE(grid_->activePointers(), 0);
    }

    // A press on a tile shows the tile's own press feedback and still ends as the grid's tap; on a protected board
    // nothing responds.
    void pressShowsTheTileFeedback_data() {
        QTest::addColumn<bool>("editable");
        QTest::newRow("editable") << true;
        QTest::newRow("protected") << false;
    }
    void pressShowsTheTileFeedback() {
        QFETCH(bool, editable);
        open(3, 2, "a@0,0 b@1,0", Qt::LeftToRight, 0, editable);
        WordTile* tile = grid_->tileWidget("a");
        Finger finger(*window_);
        finger.press(cellCentre(0, 0));
        // The press scales the tile at once; a protected board leaves it at full size.
        QCOMPARE(tile->currentScale(), editable ? WordTile::pressedScale : 1.0);
        finger.release(cellCentre(0, 0));
        QCOMPARE(tile->currentScale(), 1.0);
        QCOMPARE(grid_->selectedTileId().has_value(), editable);
    }

    // Every empty cell is announced as the place to add a tile, in the window's language.
    void emptyCellsAreNamed_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("name");
        QTest::newRow("he") << QLocale(QLocale::Hebrew) << QStringLiteral("הוספת אריח");
        QTest::newRow("en") << QLocale(QLocale::English) << QStringLiteral("Add a tile");
    }
    void emptyCellsAreNamed() {
        QFETCH(QLocale, locale);
        QFETCH(QString, name);
        open(3, 2, "a@0,0");
        window_->setLocale(locale);
        // A 3 by 2 grid with one tile has five empty cells, each named in the locale set after
        // open().
        QCOMPARE(grid_->emptyCellCount(), 5);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r)
                if (EmptyCell* cell = grid_->emptyCellAt(c, r)) QCOMPARE(cell->accessibleName(), name);
    }

    // Under the magnifier the grid shows 3 × 5 big cells in portrait and 5 × 3 in landscape, and pans over the
    // rest of the board.
    void magnifierShowsAFewBigCells_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("columnsShown");
        QTest::addColumn<int>("rowsShown");
        QTest::newRow("landscape") << QSize(800, 500) << 5 << 3;
        QTest::newRow("portrait") << QSize(500, 800) << 3 << 5;
    }
    void magnifierShowsAFewBigCells() {
        QFETCH(QSize, window);
        QFETCH(int, columnsShown);
        QFETCH(int, rowsShown);
        windowSize_ = window;
        // The magnifier is switched on in the configuration before the grid is built.
        configure_ = [](EditGridConfig& c) { c.magnifierActive = true; };
        open(8, 6, "a@0,0 b@7,5");
        MagnifiedViewport* viewport = grid_->magnifiedViewport();
        QVERIFY(viewport);
        QCOMPARE(viewport->child(), grid_->layer());
        const double g = grid_->cellGap();
        // n cells and n minus 1 gaps fill the width, so width plus one gap, divided by cell plus
        // gap, gives n.
        QCOMPARE(qRound((viewport->width() + g) / (grid_->cellWidth() + g)), columnsShown);
        QCOMPARE(qRound((viewport->height() + g) / (grid_->cellHeight() + g)), rowsShown);
        // The whole board is in the layer; the viewport pans to its far corner.
        QCOMPARE(grid_->layer()->size(),
                 QSize(int(std::ceil(grid_->contentSize().width())), int(std::ceil(grid_->contentSize().height()))));
        QVERIFY(grid_->layer()->geometry().contains(grid_->cellRect(7, 5).toRect()));
        QVERIFY(viewport->maximumOffset().x() > 0 && viewport->maximumOffset().y() > 0);

        // Switched off, the grid fits the window again.
        EditGridConfig plain = grid_->config();
        plain.magnifierActive = false;
        grid_->setConfig(std::move(plain));
        QVERIFY(!grid_->magnifiedViewport());
        QVERIFY(grid_->layer()->isVisible());
        // Without the magnifier all eight columns fit the layer again.
        QCOMPARE(qRound((grid_->layer()->width() + g) / (grid_->cellWidth() + grid_->cellGap())), 8);
    }

    // Under the magnifier a slide that starts on a tile before the hold pans the enlarged grid and is no tap; a
    // press held first drags the tile and the view stays put.
    void magnifierPansOrDrags() {
        configure_ = [](EditGridConfig& c) { c.magnifierActive = true; };
        open(8, 6, "a@0,0 b@1,0");
        MagnifiedViewport* viewport = grid_->magnifiedViewport();
        QVERIFY(viewport);
        QCOMPARE(viewport->scrollOffset(), QPoint(0, 0));

        Finger pan(*window_);
        pan.press(cellCentre(1, 0));
        // Sliding 60 pixels left before the long press pans the viewport by 60 and never lifts a
        // tile.
        pan.glide(cellCentre(1, 0), cellCentre(1, 0) - QPoint(60, 0));
        QVERIFY(!grid_->isDragging());
        QCOMPARE(viewport->scrollOffset().x(), 60);
        pan.release(cellCentre(1, 0));
        // Waiting past the magnified long-press time after release shows no press was left
        // pending.
        QTest::qWait(3 * EditTileGrid::magnifiedLongPressMs);
        QVERIFY(!grid_->isDragging());
        QVERIFY(!grid_->selectedTileId());
        QCOMPARE(grid_->tileWidget("b")->currentScale(), 1.0);

        viewport->setScrollOffset(QPoint(0, 0));
        QVERIFY(drag({0, 0}, {2, 1}));
        // A held press drags the tile instead, so the viewport stays at the origin.
        QCOMPARE(viewport->scrollOffset(), QPoint(0, 0));
        QTRY_COMPARE(stored(), QStringLiteral("a@2,1 b@1,0"));
        QCOMPARE(undoKinds(), QStringList{"moveTiles"});
    }

    // With the dynamic row on, the band takes the top of the grid, one cell and two gaps high, and row 0 starts a
    // gap below it; the band counts as one more row when the cells are sized.
    void bandLiesAboveRowZero() {
        configure_ = [](EditGridConfig& c) { c.dynamicRowEnabled = true; };
        open(4, 3, "a@0,0 b@3,2");
        DynamicRowBand* band = grid_->dynamicRowBand();
        QVERIFY(band);
        const double h = grid_->cellHeight();
        const double g = grid_->cellGap();
        QCOMPARE(band->parentWidget(), grid_->layer());
        QCOMPARE(band->geometry(), QRectF(0, 0, grid_->layer()->width(), h + 2 * g).toRect());
        // The band is h plus 2g high, and row 0 starts one more gap below, at h plus 3g.
        QCOMPARE(grid_->cellRect(0, 0).top(), h + 3 * g);
        // The last row's bottom lies within 1.5 pixels of the layer's bottom, so the band's height
        // came out of the rows.
        QVERIFY(std::abs(grid_->cellRect(3, 2).bottom() - grid_->layer()->height()) < 1.5);
        QCOMPARE(band->view(), DynamicRowBand::View::empty);
        // The grid's own cells are unchanged by the band: a drop still lands where the finger is.
        QVERIFY(drag({0, 0}, {1, 1}));
        QTRY_COMPARE(stored(), QStringLiteral("a@1,1 b@3,2"));

        EditGridConfig off = grid_->config();
        off.dynamicRowEnabled = false;
        grid_->setConfig(std::move(off));
        QTRY_VERIFY(!grid_->dynamicRowBand());
        // With the band off, rows start at the top again.
        QCOMPARE(grid_->cellRect(0, 0).top(), 0.0);
    }

    // Above the phone magnifier the band stays put: 72 high while the row is empty, a cell and two gaps with tiles.
    void pinnedBandAboveTheMagnifier() {
        configure_ = [](EditGridConfig& c) {
            c.dynamicRowEnabled = true;
            c.magnifierActive = true;
        };
        open(8, 6, "a@0,0");
        DynamicRowBand* band = grid_->dynamicRowBand();
        QVERIFY(band);
        // Pinned above the magnifier, the band belongs to the grid itself, outside the panned
        // layer.
        QCOMPARE(band->parentWidget(), grid_);
        QVERIFY(band->inputs().pinned);
        QCOMPARE(band->height(), int(DynamicRowBand::emptyPinnedHeight));
        // The viewport starts below the inset, the empty band's height and one gap.
        QCOMPARE(grid_->magnifiedViewport()->y(),
                 qRound(grid_->inset() + DynamicRowBand::emptyPinnedHeight + grid_->cellGap()));
        // The band lies outside the layer, so the layer has no top inset for it.
        QCOMPARE(grid_->gridTopInset(), 0.0);
        fillRow({"x", "y"});
        QCOMPARE(band->height(), qRound(grid_->cellHeight() + 2 * grid_->cellGap()));
        QCOMPARE(band->view(), DynamicRowBand::View::populated);
    }

    // The band's tiles go to the tile editor as a row of one line among the row's tiles, and what it gives back
    // changes only the shared row: no write, no undo entry.
    void bandTilesAreEditedInTheSharedRowOnly() {
        configure_ = [](EditGridConfig& c) { c.dynamicRowEnabled = true; };
        // Filled before open(), so the band starts populated.
        fillRow({"x", "y"});
        open(4, 2, "a@0,0");
        DynamicRowBand* band = grid_->dynamicRowBand();
        QVERIFY(band);
        QCOMPARE(band->view(), DynamicRowBand::View::populated);

        TileEntity fresh = BoardStoreFixture::tile("n", kBoard, "new");
        fresh.gridColumn = 3;
        fresh.gridRow = 1;
        editorAnswer_ = TileEditSaved{fresh};
        // Cell 3 is empty because the row holds two tiles; the saved tile joins after them as n at
        // column 2, not at column 3.
        band->emptyCellAt(3)->activate();
        QTRY_COMPARE(rowIds(), (QStringList{"x@0", "y@1", "n@2"}));
        QCOMPARE(editorRequests_.size(), std::size_t(1));
        // The editor is asked for a one-row grid of four columns holding the row's two tiles.
        QCOMPARE(editorRequests_[0].rows, 1);
        QCOMPARE(editorRequests_[0].columns, 4);
        QCOMPARE(editorRequests_[0].row, 0);
        QCOMPARE(editorRequests_[0].column, 3);
        QCOMPARE(editorRequests_[0].tiles.size(), std::size_t(2));
        QVERIFY(dynamicRow_.state().tiles.back()->isDynamicRow);
        QCOMPARE(dynamicRow_.state().tiles.back()->gridRow, 0);

        // Changed after open(), which works because the editor lambda reads the answer at each
        // call.
        editorAnswer_ = TileEditDeleted{"x"};
        QTRY_VERIFY(grid_->dynamicRowBand()->tileWidget("x"));
        QTest::mouseClick(grid_->dynamicRowBand()->tileWidget("x"), Qt::LeftButton);
        // Deleting x closes the gap, so y and n shift to columns 0 and 1.
        QTRY_COMPARE(rowIds(), (QStringList{"y@0", "n@1"}));
        QCOMPARE(editorRequests_.back().tile->id, QStringLiteral("x"));

        // None of these edits touched the store.
        QCOMPARE(tiles_->actions, 0);
        QCOMPARE(undoKinds(), QStringList{});
        QCOMPARE(stored(), QStringLiteral("a@0,0"));
    }

    // A band tile dropped on another column swaps places with the tile there; beyond the last tile it swaps with
    // the last one; on its own column nothing changes.
    void bandTileReorder_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("onto another tile") << 0 << 2 << QStringList{"z@0", "y@1", "x@2"};
        // Column 5 holds no tile, so x swaps with z, the last one.
        QTest::newRow("onto an empty column") << 0 << 5 << QStringList{"z@0", "y@1", "x@2"};
        QTest::newRow("onto its own column") << 1 << 1 << QStringList{"x@0", "y@1", "z@2"};
    }
    void bandTileReorder() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, after);
        configure_ = [](EditGridConfig& c) { c.dynamicRowEnabled = true; };
        fillRow({"x", "y", "z"});
        open(6, 2, "a@0,0");
        DynamicRowBand* band = grid_->dynamicRowBand();
        WordTile* tile = band->tileWidget(QStringList{"x", "y", "z"}[from]);
        const QPoint start = test::centreInWindow(*tile);
        const QPoint target = band->mapTo(window_.get(), band->cellRect(to).center().toPoint());
        Finger finger(*window_);
        finger.press(start);
        // The band runs its own drag, and draggingId shows when the hold has lifted the tile.
        QVERIFY(QTest::qWaitFor([band] { return band->draggingId().has_value(); }, 2000));
        finger.glide(start, target);
        finger.release(target);
        QVERIFY(!band->draggingId());
        QCOMPARE(rowIds(), after);
        QCOMPARE(tiles_->actions, 0);
    }

    // In multi-select and while the tile editor is open the band does not respond.
    void bandWaitsForTheGrid() {
        configure_ = [](EditGridConfig& c) {
            c.dynamicRowEnabled = true;
            c.multiSelect = true;
        };
        open(4, 2, "a@0,0");
        // With multi-select on the band takes no input; turning it off makes the band interactive
        // again.
        QVERIFY(!grid_->dynamicRowBand()->inputs().interactive);
        EditGridConfig plain = grid_->config();
        plain.multiSelect = false;
        grid_->setConfig(std::move(plain));
        QVERIFY(grid_->dynamicRowBand()->inputs().interactive);
    }

    // The generation's state reaches the band without a new layout of the grid.
    void generationStateReachesTheBand() {
        configure_ = [](EditGridConfig& c) { c.dynamicRowEnabled = true; };
        open(4, 2, "a@0,0");
        EmptyCell* cell = grid_->emptyCellAt(1, 0);
        EditGridConfig running = grid_->config();
        running.isGenerating = true;
        running.dynamicRowProgress = QStringLiteral("יצירת: לחם");
        grid_->setConfig(std::move(running));
        // Setting isGenerating and a progress text switches the band to its generating view with
        // that text.
        QCOMPARE(grid_->dynamicRowBand()->view(), DynamicRowBand::View::generating);
        QCOMPARE(grid_->dynamicRowBand()->progressLabel()->text(), QStringLiteral("יצירת: לחם"));
        // The same empty cell object before and after shows the grid's cells were not rebuilt.
        QCOMPARE(grid_->emptyCellAt(1, 0), cell);
    }
};

// QTEST_MAIN supplies main() with an application object for the widgets and runs every private
// slot as a test.
QTEST_MAIN(TestEditTileGrid)
#include "test_edit_tile_grid.moc"
