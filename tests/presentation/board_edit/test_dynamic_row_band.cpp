/*
 * Drives a DynamicRowBand inside a real, shown window and checks what it displays and what it asks
 * of its owners. Each test builds inputs with inputs() and opens the band with open(), which wires
 * every action callback to append a tagged string to asked_. The test then changes inputs or sends
 * clicks, keys or finger gestures, and compares the view, the child widgets and the asked_ log.
 * cleanup() destroys the window after each test function, and the band goes with it as a child, so
 * no widget state carries over. Each data-driven test pairs a _data method with the test of the
 * same name.
 */
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>
#include <memory>

#include "core/theme/category_colors.h"
#include "presentation/board_edit/dynamic_row_band.h"
#include "presentation/widgets/empty_cell.h"
#include "presentation/widgets/word_tile.h"
#include "support/board_store_fixture.h"
#include "support/window_input.h"

using namespace tovaka;
using tovaka::test::BoardStoreFixture;

// Registers these types with the meta-type system so QTest data columns and QFETCH can hold an
// optional hex string, the band's View enum and a layout direction.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(DynamicRowBand::View)
Q_DECLARE_METATYPE(Qt::LayoutDirection)

namespace {

// Builds count dynamic-row tiles, each with id "r<i>", word "w<i>" and grid column i. For example,
// rowTiles(4) fills columns 0 to 3, and tileWidget("r2") finds the one in column 2. Each entity is
// wrapped in a shared pointer to const, as TileList holds.
TileList rowTiles(int count) {
    TileList tiles;
    for (int i = 0; i < count; ++i) {
        TileEntity t =
            BoardStoreFixture::tile(QStringLiteral("r%1").arg(i), QStringLiteral("b"), QStringLiteral("w%1").arg(i));
        t.isDynamicRow = true;
        t.gridColumn = i;
        tiles.push_back(std::make_shared<const TileEntity>(t));
    }
    return tiles;
}

}  // namespace

class TestDynamicRowBand : public QObject {
    Q_OBJECT

    CategoryColors colors_;
    // Owns the top-level window; resetting it deletes the band along with it.
    std::unique_ptr<QWidget> window_;
    // Non-owning; the band is a child of window_ and this pointer is only meaningful between
    // open() and cleanup().
    DynamicRowBand* band_ = nullptr;
    // Entries take the forms "generate:<topic>", "clear", "color:<hex or none>", "edit:<id>",
    // "create:<column>" and "reorder:<id>><column>".
    QStringList asked_;  // what the band asked of its owners, in order

    // Cells of 100 with a gap of 10 give a stride of 110, so six columns span 6*110-10 = 650
    // inside the 700-wide band. topInset 10 is why the first cell's top is checked as 10. The tile
    // style is shared and set to editing.
    DynamicRowBandInputs inputs(int tiles, int columns = 6) {
        return {
            .tiles = rowTiles(tiles),
            .columns = columns,
            .cellWidth = 100,
            .cellHeight = 80,
            .gap = 10,
            .emptyCellColor = QColor::fromRgb(255, 255, 255),
            .tileStyle = std::make_shared<WordTileStyle>(WordTileStyle{.categoryColors = colors_, .isEditing = true}),
            .topInset = 10};
    }

    // Makes a fresh window on each call and wires every action to record into asked_. Animations
    // are turned off so checks see the final state without waiting. The band gets a fixed 700x100
    // geometry before its inputs, so cells are laid out against a known width. The window is then
    // shown and the helper waits for exposure so mouse events reach the widgets.
    void open(DynamicRowBandInputs in, Qt::LayoutDirection direction = Qt::LeftToRight) {
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 200);
        window_->setLayoutDirection(direction);
        DynamicRowBandActions actions{
            .generate = [this](const QString& topic) { asked_ << "generate:" + topic; },
            .clear = [this] { asked_ << "clear"; },
            .colorChanged = [this](const std::optional<QString>& hex) { asked_ << "color:" + hex.value_or("none"); },
            .editTile = [this](const TileEntity& t) { asked_ << "edit:" + t.id; },
            .createTile = [this](int column) { asked_ << QStringLiteral("create:%1").arg(column); },
            .reorder = [this](const TileEntity& t,
                              int column) { asked_ << QStringLiteral("reorder:%1>%2").arg(t.id).arg(column); },
            .colorName = [](const QString& key) { return "name of " + key; }};
        // The band is parented to window_, which is what lets cleanup() delete it by resetting the
        // window.
        band_ = new DynamicRowBand(std::move(actions), nullptr, window_.get());
        band_->setAnimationsEnabled(false);
        band_->setGeometry(0, 0, 700, 100);
        band_->setInputs(std::move(in));
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    // A default QPoint is null, so an explicit click at (0,0) is also redirected to the widget's
    // centre.
    void click(QWidget* widget, QPoint at = {}) {
        if (at.isNull()) at = widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    }

private Q_SLOTS:
    // Runs after every test function. Resetting the window deletes the band, so band_ is cleared
    // to avoid a dangling pointer, and the log is emptied for the next one.
    void cleanup() {
        window_.reset();
        band_ = nullptr;
        asked_.clear();
    }

    // An absent, empty, five-digit or non-hexadecimal value falls back to the default fill. Six
    // digits parse as opaque RGB, and surrounding spaces and a missing '#' are tolerated. Eight
    // digits are read with alpha first, so "#8090CAF9" gives alpha 0x80.
    void bandFill_data() {
        QTest::addColumn<std::optional<QString>>("hex");
        QTest::addColumn<QColor>("fill");
        const QColor defaultFill = DynamicRowBand::defaultBandFill();
        QTest::newRow("none") << std::optional<QString>() << defaultFill;
        QTest::newRow("empty") << std::optional<QString>("") << defaultFill;
        QTest::newRow("five digits") << std::optional<QString>("#FFF8E") << defaultFill;
        QTest::newRow("not hexadecimal") << std::optional<QString>("#GGGGGG") << defaultFill;
        QTest::newRow("six digits") << std::optional<QString>("#FFF8E1") << QColor::fromRgba(0xFFFFF8E1);
        QTest::newRow("spaces, no hash") << std::optional<QString>(" 90CAF9 ") << QColor::fromRgba(0xFF90CAF9);
        QTest::newRow("eight digits are ARGB") << std::optional<QString>("#8090CAF9") << QColor::fromRgba(0x8090CAF9);
    }
    // Besides each parsed row, pins the default fill's alpha at 48.
    void bandFill() {
        QFETCH(std::optional<QString>, hex);
        QFETCH(QColor, fill);
        QCOMPARE(DynamicRowBand::bandFill(hex), fill);
        QCOMPARE(DynamicRowBand::defaultBandFill().alpha(), 48);
    }

    // Which view shows, in precedence: generating, prompting, empty, tiles.
    void viewFollowsTheState_data() {
        QTest::addColumn<int>("tiles");
        QTest::addColumn<bool>("generating");
        QTest::addColumn<bool>("prompting");
        QTest::addColumn<DynamicRowBand::View>("view");
        QTest::newRow("empty") << 0 << false << false << DynamicRowBand::View::empty;
        QTest::newRow("tiles") << 3 << false << false << DynamicRowBand::View::populated;
        QTest::newRow("prompting over tiles") << 3 << false << true << DynamicRowBand::View::prompting;
        QTest::newRow("generating over the prompt") << 0 << true << true << DynamicRowBand::View::generating;
    }
    // Prompting starts before the generating flag is set. The flag goes in through a copy of the
    // band's current inputs, so only that field changes. The topic field shows only in the
    // prompting view, and the menu handle only in the populated view.
    void viewFollowsTheState() {
        QFETCH(int, tiles);
        QFETCH(bool, generating);
        QFETCH(bool, prompting);
        QFETCH(DynamicRowBand::View, view);
        open(inputs(tiles));
        if (prompting) band_->startPrompting();
        DynamicRowBandInputs next = band_->inputs();
        next.isGenerating = generating;
        band_->setInputs(next);
        QCOMPARE(band_->view(), view);
        QCOMPARE(band_->topicField()->isVisible(), view == DynamicRowBand::View::prompting);
        QCOMPARE(band_->menuHandle()->isVisible(), view == DynamicRowBand::View::populated);
    }

    // The generating view shows the last reported word, or the generic text before the first.
    void generatingShowsTheProgress() {
        // Starts generating with no progress, so the label holds the generic text. Setting
        // progress on the same inputs replaces it with the reported text verbatim.
        DynamicRowBandInputs in = inputs(0);
        in.isGenerating = true;
        open(in);
        QCOMPARE(band_->progressLabel()->text(), QStringLiteral("יצירת השורה..."));
        in.progress = QStringLiteral("יצירת: לחם");
        band_->setInputs(in);
        QCOMPARE(band_->progressLabel()->text(), QStringLiteral("יצירת: לחם"));
    }

    // Tapping the empty band opens the topic field; a topic (trimmed) asks for a generation; an empty one does not.
    void promptAsksForAGeneration() {
        // A whitespace-only topic sent through the generate button asks nothing. Return in the
        // field submits as the button does, and the topic reaches generate trimmed. Closing the
        // prompt with no tiles returns to the empty view.
        open(inputs(0));
        click(band_);
        QVERIFY(band_->isPrompting());
        band_->topicField()->setText("   ");
        click(band_->generateButton());
        QVERIFY(asked_.isEmpty());
        band_->topicField()->setText("  at the park ");
        QTest::keyClick(band_->topicField(), Qt::Key_Return);
        QCOMPARE(asked_, QStringList{"generate:at the park"});
        click(band_->closeButton());
        QVERIFY(!band_->isPrompting());
        QCOMPARE(band_->view(), DynamicRowBand::View::empty);
    }

    // A generation that brought tiles shows them and empties the topic; one that left the row empty keeps the
    // prompt with the topic to try again.
    void generationEndLeavesThePrompt_data() {
        QTest::addColumn<int>("tilesAfter");
        QTest::addColumn<bool>("prompting");
        QTest::addColumn<QString>("topic");
        QTest::newRow("tiles came") << 4 << false << "";
        QTest::newRow("row still empty") << 0 << true << "park";
    }
    // Imitates one generation run: the topic is typed, then generating is switched on from the
    // band's current inputs. A fresh inputs() with generating off and tilesAfter tiles ends the
    // run. The prompt and topic are checked after that transition.
    void generationEndLeavesThePrompt() {
        QFETCH(int, tilesAfter);
        QFETCH(bool, prompting);
        QFETCH(QString, topic);
        open(inputs(0));
        band_->startPrompting();
        band_->topicField()->setText("park");
        DynamicRowBandInputs running = band_->inputs();
        running.isGenerating = true;
        band_->setInputs(running);
        DynamicRowBandInputs done = inputs(tilesAfter);
        band_->setInputs(done);
        QCOMPARE(band_->isPrompting(), prompting);
        QCOMPARE(band_->topicField()->text(), topic);
    }

    // With four tiles on six columns the empty cells are columns 4 and 5; taps ask for a new tile there or for the
    // tapped tile's editor. Cells lie from the start edge.
    void cellsAndTilesAskTheEditor_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("ltr") << Qt::LeftToRight;
        QTest::newRow("rtl") << Qt::RightToLeft;
    }
    // Column 3 holds a tile, and columns 4 and 5 are empty cells. The first cell sits at the
    // 10-pixel inset from the top and 0 from the start edge. That edge is the left edge in
    // left-to-right, and in right-to-left it is measured as band width minus the cell's right.
    // Tile widgets take their cell rect rounded to integers. QTRY_COMPARE polls because the asks
    // may land after the clicks return.
    void cellsAndTilesAskTheEditor() {
        QFETCH(Qt::LayoutDirection, direction);
        open(inputs(4), direction);
        QVERIFY(!band_->emptyCellAt(3));
        QVERIFY(band_->emptyCellAt(4));
        QVERIFY(band_->emptyCellAt(5));
        const QRectF first = band_->cellRect(0);
        QCOMPARE(first.top(), 10.0);
        QCOMPARE(direction == Qt::LeftToRight ? first.left() : band_->width() - first.right(), 0.0);
        QCOMPARE(band_->tileWidget("r2")->geometry(), band_->cellRect(2).toRect());
        click(band_->emptyCellAt(5));
        click(band_->tileWidget("r1"));
        QTRY_COMPARE(asked_, (QStringList{"create:5", "edit:r1"}));
    }

    // While the grid is busy (a drag, the tile editor, multi-select) nothing but the close button responds.
    void busyGridLeavesOnlyClose() {
        // With interactive off, clicks on an empty cell and a tile ask nothing, the handle is
        // disabled and openMenu creates no menu. startPrompting still opens the prompt, but with
        // the field disabled. The 20 ms wait lets any queued ask arrive before the log is checked
        // empty; the close button still closes.
        DynamicRowBandInputs in = inputs(2);
        in.interactive = false;
        open(in);
        click(band_->emptyCellAt(4));
        click(band_->tileWidget("r0"));
        QVERIFY(!band_->menuHandle()->isEnabled());
        band_->openMenu();
        QVERIFY(!band_->menu());
        band_->startPrompting();
        QVERIFY(!band_->topicField()->isEnabled());
        band_->topicField()->setText("park");
        click(band_->generateButton());
        QTest::qWait(20);
        QVERIFY(asked_.isEmpty());
        click(band_->closeButton());
        QVERIFY(!band_->isPrompting());
    }

    // The menu's items: regenerate opens the prompt, clear asks for the clearing, colour opens the dialog whose
    // swatch reports its hex; the band's own colour is marked.
    void menuItems() {
        // Each item carries its key in data(), and the third item's key is "clear". runMenuItem
        // runs an item by key without the menu. The focus check tolerates an inactive window,
        // where focus cannot be asserted. The colour dialog holds 25 swatches named
        // "dynamicRowSwatch_<key>", and each swatch's tooltip comes from the colorName action. A
        // swatch click reports its hex through colorChanged, logged after the earlier "clear".
        DynamicRowBandInputs in = inputs(2);
        in.bandColorHex = QStringLiteral("#90CAF9");
        open(in);
        band_->openMenu();
        QVERIFY(band_->menu());
        QCOMPARE(band_->menu()->actions().size(), 3);
        QStringList values;
        for (QAction* action : band_->menu()->actions()) values << action->data().toString();
        QCOMPARE(values, (QStringList{"regenerate", "color", "clear"}));
        band_->menu()->actions()[2]->trigger();
        QTRY_COMPARE(asked_, QStringList{"clear"});
        band_->runMenuItem("regenerate");
        QVERIFY(band_->isPrompting());
        QVERIFY(band_->topicField()->hasFocus() || !window_->isActiveWindow());

        band_->runMenuItem("color");
        QDialog* dialog = band_->colorPicker();
        QVERIFY(dialog);
        const QList<QWidget*> swatches = dialog->findChildren<QWidget*>(QRegularExpression("^dynamicRowSwatch_"));
        QCOMPARE(swatches.size(), 25);
        QWidget* blue = dialog->findChild<QWidget*>("dynamicRowSwatch_blue");
        QCOMPARE(blue->toolTip(), QStringLiteral("name of blue"));
        click(dialog->findChild<QWidget*>("dynamicRowSwatch_peach"));
        QTRY_COMPARE(asked_, (QStringList{"clear", "color:#FFAB91"}));
    }

    // A band tile carried onto another column asks for the swap; let go outside the band, nothing. The press
    // enters through the window, so the carried tile must keep it from the press to the release; afterwards the band
    // responds again (a tap on another tile opens it).
    void carriedTileAsksForTheReorder_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<int>("toColumn");  // -1: below the band
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("ltr onto another column") << Qt::LeftToRight << false << 3 << QStringList{"reorder:r0>3"};
        QTest::newRow("rtl onto another column") << Qt::RightToLeft << false << 3 << QStringList{"reorder:r0>3"};
        QTest::newRow("pinned onto another column") << Qt::LeftToRight << true << 2 << QStringList{"reorder:r0>2"};
        QTest::newRow("let go below the band") << Qt::LeftToRight << false << -1 << QStringList{};
    }
    // A toColumn of -1 aims 40 pixels below the band's bottom edge. Points are mapped to window
    // coordinates because the Finger acts on the window. The carry begins some time after the
    // press, so draggingId is polled for up to two seconds. After release, the log must match, the
    // carry must be over and the tile must keep no graphics effect. A tap on r1 then proves the
    // band responds again.
    void carriedTileAsksForTheReorder() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, pinned);
        QFETCH(int, toColumn);
        QFETCH(QStringList, asked);
        DynamicRowBandInputs in = inputs(4);
        in.pinned = pinned;
        open(in, direction);
        WordTile* tile = band_->tileWidget("r0");
        const QPoint from = test::centreInWindow(*tile);
        const QPoint to = toColumn >= 0 ? band_->mapTo(window_.get(), band_->cellRect(toColumn).center().toPoint())
                                        : band_->mapTo(window_.get(), QPoint(band_->width() / 2, band_->height() + 40));
        test::Finger finger(*window_);
        finger.press(from);
        QVERIFY(QTest::qWaitFor([this] { return band_->draggingId().has_value(); }, 2000));
        // The carried tile keeps its place (it holds the press) and draws nothing there.
        QVERIFY(tile->isVisible());
        finger.glide(from, to);
        if (toColumn >= 0) QCOMPARE(band_->hoverColumn(), std::optional<int>(toColumn));
        finger.release(to);
        QCOMPARE(asked_, asked);
        QVERIFY(!band_->draggingId());
        QVERIFY(!tile->graphicsEffect());
        asked_.clear();
        finger.click(test::centreInWindow(*band_->tileWidget("r1")));
        QTRY_COMPARE(asked_, QStringList{"edit:r1"});
    }

    // New tiles while a tile is carried end the carry; the band then responds again.
    void newTilesEndTheCarry() {
        // Replacing the inputs with three tiles mid-carry clears draggingId at once. The later
        // release at the starting point asks nothing.
        open(inputs(4));
        const QPoint from = test::centreInWindow(*band_->tileWidget("r0"));
        test::Finger finger(*window_);
        finger.press(from);
        QVERIFY(QTest::qWaitFor([this] { return band_->draggingId().has_value(); }, 2000));
        band_->setInputs(inputs(3));
        QVERIFY(!band_->draggingId());
        finger.release(from);
        QVERIFY(asked_.isEmpty());
        finger.click(test::centreInWindow(*band_->tileWidget("r1")));
        QTRY_COMPARE(asked_, QStringList{"edit:r1"});
    }

    // Pinned above the magnifier, the cells lie on a strip that pans sideways under the handle.
    void pinnedBandScrolls() {
        // Twelve columns span 12*110-10 = 1310 pixels. The strip's width is that span plus
        // pinnedEndSpace, rounded up, which is far wider than the 700-wide band. Tiles are
        // parented to the strip rather than the band, and the menu handle still shows.
        DynamicRowBandInputs in = inputs(3, 12);
        in.pinned = true;
        open(in);
        QWidget* strip = band_->findChild<QWidget*>("dynamicRowStrip");
        QVERIFY(strip);
        QCOMPARE(strip->width(), int(std::ceil(12 * 110 - 10 + DynamicRowBand::pinnedEndSpace)));
        QCOMPARE(band_->tileWidget("r0")->parentWidget(), strip);
        QVERIFY(band_->menuHandle()->isVisible());
    }
};

// QTEST_MAIN supplies main(); the .moc include supplies the meta-object code for the Q_OBJECT
// class declared in this file.
QTEST_MAIN(TestDynamicRowBand)
#include "test_dynamic_row_band.moc"
