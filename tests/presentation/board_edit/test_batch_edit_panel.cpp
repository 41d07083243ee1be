/*
 * Tests the batch edit controller and its panel widgets against a real board store fixture. Each
 * test gets a fresh store with four tiles, three of them selected out of grid order, and
 * CountingTiles in front of it so a test can count batched writes against single-tile writes and
 * make the next batch fail. The controller reaches the test through BatchEditServices lambdas that
 * read the stored grid, return the selection, collect messages and count rereads. Tests drive it
 * with open, the appearance callbacks and close, then compare the stored tiles, flattened by
 * style(), and the undo table's action types.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "core/responsive/responsive.h"
#include "data/database/sql_connection.h"
#include "presentation/board_edit/batch_edit_panel.h"
#include "presentation/board_edit/panels/appearance_panel_controls.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardStoreFixture;

// Registers both types with Qt's metatype system so they can be held in a QVariant.
Q_DECLARE_METATYPE(QList<BatchField>)
Q_DECLARE_METATYPE(BatchValues)

namespace {

// The board every fixture tile is added to and every read and undo call names.
const QString kBoard = QStringLiteral("board-1");

// The tile store with a count of its actions and a failure to inject into the next one.
class CountingTiles : public TileRepository {
public:
    // Holds only a reference, so the wrapped repository must outlive this object; cleanup resets
    // tiles_ before store_ for that reason.
    explicit CountingTiles(TileRepository& inner) : inner_(inner) {}

    // Calls to applyTileWrites, counted even when the call is made to fail.
    int actions = 0;
    // Calls to createTile, updateTile or deleteTile; the save tests expect zero, so a batch never
    // falls back to writing tile by tile.
    int singleWrites = 0;
    // One-shot: the next applyTileWrites clears it and fails, and later calls go through again.
    bool failNext = false;

    // Reads pass straight to the inner store and are not counted.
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
        // Counted before the failure check, so a failed save still shows one action.
        ++actions;
        if (failNext) {
            failNext = false;
            // The inner store is never reached, so no tile and no undo entry is written for this
            // call.
            return failing();
        }
        return inner_.applyTileWrites(std::move(writes), std::move(undo));
    }
    QCoro::Task<std::vector<RecordedSoundItem>> getDistinctRecordedAudio() override {
        return inner_.getDistinctRecordedAudio();
    }
    QCoro::Task<QStringList> getDistinctCustomImages() override { return inner_.getDistinctCustomImages(); }

private:
    // The co_return makes this a coroutine, so the exception is held in the returned task and
    // surfaces where the caller awaits it.
    static QCoro::Task<void> failing() {
        throw std::runtime_error("disk full");
        co_return;
    }
    TileRepository& inner_;
};

// The style fields of a tile, as one line a test can compare.
QString style(const TileEntity& t) {
    // An empty optional prints "-", a string prints as is, a double goes through QString::number
    // (4.0 prints "4", 1.2 prints "1.2") and any other value prints its storedName.
    const auto text = [](const auto& value) -> QString {
        if (!value) return QStringLiteral("-");
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>)
            return *value;
        else if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, double>)
            return QString::number(*value);
        else
            return storedName(*value);
    };
    // Every field after the id starts with a space and its name, so tests can look for a field
    // with a substring such as " ts=1.5" without matching inside another field.
    return QStringLiteral("%1 shape=%2 bg=%3 cat=%4 text=%5 border=%6 width=%7 ts=%8 is=%9 dm=%10")
        .arg(t.id, text(t.tileShape), text(t.backgroundColor), storedName(t.wordCategory), text(t.textColor),
             text(t.borderColor), text(t.borderWidth), text(t.textScale), text(t.imageScale))
        .arg(text(t.displayMode));
}

}  // namespace

// The fixture, the counting wrapper and the controller are rebuilt for each test function by init
// and dropped by cleanup.
class TestBatchEditPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<BoardStoreFixture> store_;
    std::unique_ptr<CountingTiles> tiles_;
    std::unique_ptr<BatchEditController> controller_;
    // Returned by the controller's selectedIds service; a test may reassign it before calling
    // open.
    std::vector<QString> selection_;
    QStringList messages_;
    // Counts calls to the reread service, which the failed-save test expects once.
    int rereads_ = 0;
    // Counts emissions of multiSelectEnded.
    int multiSelectEnds_ = 0;

    // Reads straight from the fixture, so the counters stay untouched; the tests index the result
    // as a, b, c, d by sort order.
    std::vector<TileEntity> stored() {
        std::vector<TileEntity> out;
        for (const auto& t : awaitTask(store_->tiles().getTilesForBoard(kBoard))) out.push_back(*t);
        return out;
    }
    QStringList storedStyles() {
        QStringList lines;
        for (const TileEntity& t : stored()) lines << style(t);
        return lines;
    }
    // The action types of every undo entry in sequence order; a batch save is expected to add one
    // "moveTiles" entry.
    QStringList undoKinds() {
        return awaitTask(store_->db().run<QStringList>([](SqlConnection& c) {
            QStringList kinds;
            for (const auto& row :
                 c.query(R"(SELECT "action_type" FROM "undo_entries" ORDER BY "sequence_number")").rows)
                kinds << std::get<QString>(row.front());
            return kinds;
        }));
    }
    // Awaits the close so every write has finished before the test checks the store.
    void close(bool save) { awaitTask(controller_->close(save)); }

private Q_SLOTS:
    // QtTest runs this before each test function, so no test sees another's tiles, counters or
    // undo entries.
    void init() {
        store_ = std::make_unique<BoardStoreFixture>();
        tiles_ = std::make_unique<CountingTiles>(store_->tiles());
        store_->addBoard(kBoard);
        // Three tiles that differ in style, a fourth that stays out of the selection.
        const auto tile = [](const QString& id, int order) { return BoardStoreFixture::tile(id, kBoard, id, order); };
        store_->addTile(
            tile(QStringLiteral("a"), 0)
                .copyWith(
                    {.backgroundColor = QStringLiteral("#FFE082"), .tileShape = TileShape::circle, .textScale = 1.2}));
        store_->addTile(
            tile(QStringLiteral("b"), 1)
                .copyWith(
                    {.wordCategory = WordCategory::verb, .textColor = QStringLiteral("#FFFFFF"), .borderWidth = 4.0}));
        store_->addTile(tile(QStringLiteral("c"), 2)
                            .copyWith({.tileShape = TileShape::square, .displayMode = TileDisplayMode::wordOnly}));
        store_->addTile(tile(QStringLiteral("d"), 3));
        // Selected in another order than the grid's.
        selection_ = {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")};
        messages_.clear();
        rereads_ = 0;
        multiSelectEnds_ = 0;
        // The controller writes through tiles_ rather than the fixture's repository, so every
        // write it makes is counted.
        controller_ = std::make_unique<BatchEditController>(
            BatchEditServices{.tiles = *tiles_,
                              .undo = store_->undo(),
                              .boardId = kBoard,
                              .gridTiles = [this] { return stored(); },
                              .selectedIds = [this] { return selection_; },
                              .showMessage = [this](const QString& m) { messages_ << m; },
                              .reread = [this] { ++rereads_; }});
        // Counts multiSelectEnded, which the tests expect from a save, including one with no
        // edits, but not from a cancel or a failed save.
        connect(controller_.get(), &BatchEditController::multiSelectEnded, this, [this] { ++multiSelectEnds_; });
    }
    void cleanup() {
        // Dropped in reverse order of use: the controller refers to tiles_, which refers to the
        // store.
        controller_.reset();
        tiles_.reset();
        store_.reset();
    }

    // The panel starts from the first selected tile in the grid's order, not the first one selected.
    void opensWithTheFirstTileInGridOrder() {
        // The two numbers are the board's text and image scales, which the test expects back
        // unchanged as boardTextScale and boardImageScale.
        controller_->open(1.5, 0.8);
        QVERIFY(controller_->isOpen());
        QVERIFY(controller_->editedFields().isEmpty());
        // Shows tile a's own shape, colour and text scale, not c's, since a comes first on the
        // grid.
        const AppearanceValues shown = controller_->appearanceValues();
        QCOMPARE(shown.shape, TileShape::circle);
        QCOMPARE(shown.backgroundColor, std::optional<QString>(QStringLiteral("#FFE082")));
        QCOMPARE(shown.textScale, std::optional<double>(1.2));
        QCOMPARE(shown.boardTextScale, 1.5);
        QCOMPARE(shown.boardImageScale, 0.8);

        // A first tile without a shape of its own shows Rounded, but the shape is not written unless picked.
        selection_ = {QStringLiteral("d"), QStringLiteral("b")};
        controller_->open(1.0, 1.0);
        QCOMPARE(controller_->appearanceValues().shape, TileShape::rounded);
        QVERIFY(!controller_->values().shape);
        controller_->appearanceCallbacks().onTextColorChanged(QStringLiteral("#000000"));
        close(true);
        // Index 3 is d: its shape stays unset because only the text colour was edited.
        QCOMPARE(stored()[3].tileShape, std::optional<TileShape>{});
        QCOMPARE(stored()[3].textColor, std::optional<QString>(QStringLiteral("#000000")));
    }

    // The text size of three tiles: one action with one undo entry, only that field written, each tile's other
    // fields kept even where they differ from the first tile's.
    void savingWritesOnlyTheEditedFieldAsOneAction() {
        const QStringList before = storedStyles();
        controller_->open(1.0, 1.0);
        controller_->appearanceCallbacks().onTextScaleChanged(1.5);
        // Only the one field touched is listed as edited.
        QCOMPARE(controller_->editedFieldNames(), QStringList{"textScale"});
        close(true);
        QCOMPARE(tiles_->actions, 1);
        QCOMPARE(tiles_->singleWrites, 0);
        QCOMPARE(undoKinds(), QStringList{"moveTiles"});
        QStringList expected = before;
        // Puts the expected " ts=1.5" in place of each selected tile's old field: a's " ts=1.2"
        // and b's and c's " ts=-" all become " ts=1.5"; at is the space before "ts=" and end the
        // next space.
        for (int i = 0; i < 3; ++i) {
            const int at = expected[i].indexOf(QStringLiteral(" ts="));
            const int end = expected[i].indexOf(u' ', at + 1);
            expected[i].replace(at, end - at, QStringLiteral(" ts=1.5"));
        }
        // d, the fourth line, is expected unchanged.
        QCOMPARE(storedStyles(), expected);
        QVERIFY(!controller_->isOpen());
        QCOMPARE(multiSelectEnds_, 1);

        // One undo brings every tile back as it was.
        QVERIFY(awaitTask(store_->undo().undo(kBoard)));
        QCOMPARE(storedStyles(), before);
    }

    void cancelWritesNothing() {
        const QStringList before = storedStyles();
        controller_->open(1.0, 1.0);
        controller_->appearanceCallbacks().onShapeChanged(TileShape::ellipse);
        controller_->appearanceCallbacks().onBorderColorChanged(QStringLiteral("#D32F2F"));
        // Before the close, the preview of tile a already shows the picked shape while nothing is
        // stored.
        const TileEntity shown = controller_->preview(stored()[0], selection_);
        QCOMPARE(shown.tileShape, std::optional<TileShape>(TileShape::ellipse));
        close(false);
        QCOMPARE(tiles_->actions, 0);
        QVERIFY(undoKinds().isEmpty());
        QCOMPARE(storedStyles(), before);
        QVERIFY(!controller_->isOpen());
        // The selection and multi-select stay; the preview is gone.
        QCOMPARE(multiSelectEnds_, 0);
        // After a cancel the preview of a matches the stored tile again.
        QCOMPARE(style(controller_->preview(stored()[0], selection_)), style(stored()[0]));
    }

    // A failed save writes no tile and no undo entry, says why, has the board read again and stays open.
    void failedSaveWritesNothingAndSaysWhy() {
        const QStringList before = storedStyles();
        controller_->open(1.0, 1.0);
        // A gradient sets the category and clears the background colour, so two fields count as
        // edited.
        controller_->appearanceCallbacks().onGradientSelected(WordCategory::ocean);
        tiles_->failNext = true;
        close(true);
        QCOMPARE(tiles_->actions, 1);
        QCOMPARE(storedStyles(), before);
        QVERIFY(undoKinds().isEmpty());
        // The message is a fixed prefix followed by the text of the exception thrown by the
        // failing write.
        QCOMPARE(messages_, QStringList{"שגיאה: disk full"});
        QCOMPARE(rereads_, 1);
        QVERIFY(controller_->isOpen());
        QCOMPARE(multiSelectEnds_, 0);
        // The edits are kept, so the same close can be tried again.
        QCOMPARE(controller_->editedFieldNames(), (QStringList{"backgroundColor", "category"}));

        // The same save again goes through.
        close(true);
        QCOMPARE(undoKinds(), QStringList{"moveTiles"});
        QCOMPARE(stored()[0].wordCategory, WordCategory::ocean);
        QCOMPARE(stored()[0].backgroundColor, std::optional<QString>{});
    }

    // With no edited field, a save writes nothing and adds no undo entry, yet still closes and
    // ends multi-select.
    void savingUnchangedWritesNothingButEndsMultiSelect() {
        controller_->open(1.0, 1.0);
        close(true);
        QCOMPARE(tiles_->actions, 0);
        QVERIFY(undoKinds().isEmpty());
        QVERIFY(!controller_->isOpen());
        QCOMPARE(multiSelectEnds_, 1);
    }

    // Selected ids without a grid tile are skipped; the rest is written.
    void missingTilesAreSkipped() {
        // "gone" has no tile on the grid, so only b can be written.
        selection_ = {QStringLiteral("gone"), QStringLiteral("b")};
        controller_->open(1.0, 1.0);
        controller_->appearanceCallbacks().onDisplayModeChanged(TileDisplayMode::pictureOnly);
        close(true);
        QCOMPARE(undoKinds(), QStringList{"moveTiles"});
        QCOMPARE(stored()[1].displayMode, std::optional<TileDisplayMode>(TileDisplayMode::pictureOnly));
        // Tile a was not selected here and keeps its unset display mode.
        QCOMPARE(stored()[0].displayMode, std::optional<TileDisplayMode>{});
    }

    // What each sequence of reports writes: the last report of a field wins, a gradient clears the colour, and a
    // Default writes none.
    void reportsAndWhatTheyWrite_data() {
        // Reports are space-separated key:value items fed to the callbacks in order; written holds
        // the fields every selected tile must show afterwards.
        QTest::addColumn<QString>("reports");
        QTest::addColumn<QString>("written");
        QTest::newRow("colour then gradient") << "bg:#90CAF9 gradient:sunset"
                                              << "bg=- cat=sunset";
        QTest::newRow("gradient then colour") << "gradient:forest bg:#90CAF9"
                                              << "bg=#90CAF9 cat=forest";
        QTest::newRow("gradient then Default") << "gradient:forest bgDefault"
                                               << "bg=- cat=forest";
        QTest::newRow("text size Default") << "ts:1.5 ts:none"
                                           << "ts=-";
        QTest::newRow("display Default") << "dm:none"
                                         << "dm=-";
        QTest::newRow("border width") << "width:0"
                                      << "width=0";
    }
    // One row of reportsAndWhatTheyWrite_data per run, each on a fresh controller.
    void reportsAndWhatTheyWrite() {
        QFETCH(QString, reports);
        QFETCH(QString, written);
        controller_->open(1.0, 1.0);
        AppearanceCallbacks cb = controller_->appearanceCallbacks();
        for (const QString& report : reports.split(u' ')) {
            const QString key = report.section(u':', 0, 0);
            const QString value = report.section(u':', 1);
            // "none" stands for choosing Default, which is passed as an empty optional.
            const bool none = value == QStringLiteral("none");
            if (key == "bg") cb.onBackgroundColorChanged(value);
            if (key == "gradient") cb.onGradientSelected(*enumFromName<WordCategory>(value));
            if (key == "bgDefault") cb.onBackgroundDefault();
            if (key == "ts") cb.onTextScaleChanged(none ? std::nullopt : std::optional<double>(value.toDouble()));
            // The dm report always passes an empty optional, whatever its value.
            if (key == "dm") cb.onDisplayModeChanged(std::nullopt);
            if (key == "width") cb.onBorderWidthChanged(value.toDouble());
        }
        close(true);
        // Every selected tile carries the written fields; the unselected one does not.
        const std::vector<TileEntity> after = stored();
        for (int i = 0; i < 3; ++i)
            for (const QString& field : written.split(u' '))
                QVERIFY2(style(after[i]).contains(u' ' + field), qPrintable(style(after[i]) + " / " + field));
        // d is compared with a freshly built fixture tile, so any write to it fails the row.
        QCOMPARE(style(after[3]), style(BoardStoreFixture::tile(QStringLiteral("d"), kBoard, QStringLiteral("d"), 3)));
    }

    // The preview shows the edited fields on the selected tiles only, and only while the panel is open.
    void previewFollowsTheEdits() {
        const std::vector<TileEntity> tiles = stored();
        // Before open, the preview returns the stored tile unchanged.
        QCOMPARE(style(controller_->preview(tiles[1], selection_)), style(tiles[1]));
        controller_->open(1.0, 1.0);
        QCOMPARE(style(controller_->preview(tiles[1], selection_)), style(tiles[1]));
        int changes = 0;
        connect(controller_.get(), &BatchEditController::changed, this, [&] { ++changes; });
        controller_->appearanceCallbacks().onBorderColorChanged(QStringLiteral("#1976D2"));
        // Each callback report emits changed once.
        QCOMPARE(changes, 1);
        QCOMPARE(controller_->preview(tiles[1], selection_).borderColor, std::optional<QString>("#1976D2"));
        // Fields not edited keep the tile's own value in the preview.
        QCOMPARE(controller_->preview(tiles[1], selection_).borderWidth, tiles[1].borderWidth);
        // d is not in the selection, so its preview stays as stored.
        QCOMPARE(style(controller_->preview(tiles[3], selection_)), style(tiles[3]));
        // After dismiss the preview drops the edits, and no write was made.
        controller_->dismiss();
        QCOMPARE(style(controller_->preview(tiles[1], selection_)), style(tiles[1]));
        QCOMPARE(tiles_->actions, 0);
    }

    // The panel's buttons drive the controller; its appearance panel shows the batch values.
    void panelButtons() {
        QWidget window;
        // An English locale, so the button texts can be compared with fixed English strings.
        window.setLocale(QLocale(QStringLiteral("en")));
        // Parented to the stack window, which deletes it when the test returns.
        auto* panel = new BatchEditPanel(*controller_, &window);
        controller_->open(1.0, 1.0);
        QCOMPARE(panel->title()->text(), "Batch edit");
        QCOMPARE(panel->cancelButton()->text(), "Cancel");
        QCOMPARE(panel->saveButton()->text(), "Save");
        QVERIFY(panel->appearance()->shapeChip(TileShape::circle)->isMarked());
        panel->appearance()->shapeChip(TileShape::square)->click();
        QVERIFY(panel->appearance()->shapeChip(TileShape::square)->isMarked());
        panel->saveButton()->click();
        // The button click starts the save without the test awaiting it, so the test polls for up
        // to 5000 ms until the controller closes.
        QVERIFY(QTest::qWaitFor([&] { return !controller_->isOpen(); }, 5000));
        for (int i = 0; i < 3; ++i) QCOMPARE(stored()[i].tileShape, std::optional<TileShape>(TileShape::square));
        // d was not selected and keeps its unset shape.
        QCOMPARE(stored()[3].tileShape, std::optional<TileShape>{});
    }

    void panelSize_data() {
        // Each row pairs a window size with the panel width and the height below that the test
        // expects for it.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("heightBelow");
        QTest::newRow("tablet") << QSize(1280, 800) << 320 << 360;
        QTest::newRow("phone portrait") << QSize(400, 700) << 180 << 350;
        QTest::newRow("phone landscape") << QSize(900, 420) << 320 << 210;
    }
    void panelSize() {
        QFETCH(QSize, window);
        QFETCH(int, width);
        QFETCH(int, heightBelow);
        // The responsive context is built from the window size alone.
        const ResponsiveContext responsive(window);
        QCOMPARE(BatchEditPanel::panelWidth(responsive), width);
        QCOMPARE(BatchEditPanel::panelHeightBelow(responsive), heightBelow);
    }

    // The slot opens to the panel's size and, closing, drops the panel at once.
    void slotOpensAndCloses() {
        QWidget window;
        // The panel is handed to the slot, and the slot is parented to the window, which deletes
        // both.
        auto* slot = new BatchEditSlot(new BatchEditPanel(*controller_), &window);
        // With animations off, setOpen sets the extent at once, so the checks need no waiting.
        slot->setAnimationsEnabled(false);
        // With false as the first argument the panel is 320 wide, and the extent the test reads is
        // that width.
        slot->setPlacement(false, 320);
        QCOMPARE(slot->currentExtent(), 0);
        slot->setOpen(true);
        QCOMPARE(slot->currentExtent(), 320);
        QVERIFY(!slot->panel()->isHidden());
        slot->setAnimationsEnabled(true);
        // With animations on, closing hides the panel at once while the extent is still shrinking.
        slot->setOpen(false);
        QVERIFY(slot->panel()->isHidden());
        QVERIFY(QTest::qWaitFor([&] { return slot->currentExtent() == 0; }, 5000));
        slot->setAnimationsEnabled(false);
        // With true the test expects the extent to show as the slot's height.
        slot->setPlacement(true, 360);
        slot->setOpen(true);
        QCOMPARE(slot->height(), 360);
    }
};

// QTEST_MAIN supplies main; the .moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestBatchEditPanel)
#include "test_batch_edit_panel.moc"
