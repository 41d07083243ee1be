/*
 * Exercises the board editing screen end to end: each test builds a fresh app harness, seeds a
 * board and its tiles through the providers, opens a BoardEditScreen in its own window, and drives
 * it through clicks, taps, drags and direct calls. Every tile write the screen makes passes
 * through a wrapper that counts writes and can fail the next one, so tests can check how many
 * writes happened and what a failure leaves behind. Navigation, board pushes, workspace syncs, the
 * multi-add picker and screen messages are replaced by lambdas that record their arguments in
 * fixture lists. Assertions then compare the store, the undo history, the grid's drawn tiles and
 * widget geometry against expected values.
 */
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/fonts/bundled_fonts.h"
#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/theme/app_theme.h"
#include "data/database/daos/undo_dao.h"
#include "data/database/tables/undo_entries_table.h"
#include "data/providers/magnifier_notifier.h"
#include "data/services/undo_redo_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/services/board_organizer_service.h"
#include "presentation/board_edit/batch_edit_panel.h"
#include "presentation/board_edit/board_edit_screen.h"
#include "presentation/board_edit/board_edit_screen_app_bar.h"
#include "presentation/board_edit/edit_grid_widgets.h"
#include "presentation/board_edit/edit_tile_grid.h"
#include "presentation/board_edit/edit_toolbar.h"
#include "presentation/board_edit/edit_toolbar_controls.h"
#include "presentation/board_edit/editor_toolbar_button.h"
#include "presentation/board_edit/panels/appearance_panel.h"
#include "presentation/board_edit/panels/appearance_panel_controls.h"
#include "presentation/board_settings/board_settings_panel.h"
#include "presentation/home/grid_pointer.h"
#include "presentation/navigation/app_router.h"
#include "presentation/widgets/help_popup.h"
#include "presentation/widgets/toast_view.h"
#include "presentation/widgets/word_tile.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/fake_help_bubble.h"
#include "wiring/app_providers.h"
#include "wiring/board_edit_wiring.h"

using namespace tovaka;
using tovaka::test::AppHarness;
using tovaka::test::awaitTask;
using tovaka::test::Finger;

// Needed so AppLanguage can be a column type in QTest data tables and be read back with QFETCH in
// the toast tests.
Q_DECLARE_METATYPE(tovaka::AppLanguage)

namespace {

// Every seeded board, tile and route in these tests uses this one id, so helpers can read the
// store without taking a board id.
const QString kBoard = QStringLiteral("b-edit");

// The tile store of the program, with a failure to inject into the next one-action write.
class FailingTiles : public TileRepository {
public:
    // Keeps only a reference to the wrapped store, so that store must outlive this object; init
    // builds it over the harness store and cleanup destroys it before the harness.
    explicit FailingTiles(TileRepository& inner) : inner_(inner) {}

    // One-shot switch: the next applyTileWrites call fails and clears it, so the calls after it
    // reach the real store again.
    bool failNext = false;
    // Counts every applyTileWrites call, failed ones included; direct createTile or updateTile
    // calls are not counted.
    int actions = 0;

    // Everything except applyTileWrites forwards unchanged, so reads and single-tile writes behave
    // exactly like the wrapped store.
    QCoro::Task<TileList> getTilesForBoard(QString boardId) override { return inner_.getTilesForBoard(boardId); }
    QCoro::Task<std::shared_ptr<const TileEntity>> getTileById(QString id) override { return inner_.getTileById(id); }
    QCoro::Task<int> getMaxSortOrder(QString boardId) override { return inner_.getMaxSortOrder(boardId); }
    Watched<TileList> watchTilesForBoard(QString boardId) override { return inner_.watchTilesForBoard(boardId); }
    QCoro::Task<void> createTile(TileEntity tile) override { return inner_.createTile(std::move(tile)); }
    QCoro::Task<void> updateTile(TileEntity tile) override { return inner_.updateTile(std::move(tile)); }
    QCoro::Task<void> deleteTile(QString id) override { return inner_.deleteTile(std::move(id)); }
    // Organize, multi-add, batch save and the other one-action edits funnel here, so counting and
    // failing at this point covers each of them.
    QCoro::Task<void> applyTileWrites(TileWrites writes, std::optional<UndoRecord> undo) override {
        ++actions;
        if (failNext) {
            // Cleared before failing so that exactly one write fails, even if the screen retries
            // or writes again.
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
    // The unreachable co_return turns this into a coroutine, so the throw is stored in the
    // returned task and surfaces when it is awaited, instead of escaping from applyTileWrites at
    // call time.
    static QCoro::Task<void> failing() {
        throw std::runtime_error("disk full");
        co_return;
    }
    TileRepository& inner_;
};

// Stands in for the multi-add picker: it records each request it is given and answers with
// whatever the test preset, where an empty optional means nothing came back.
QCoro::Task<std::optional<MultiAddResult>> scriptedMultiAdd(std::optional<MultiAddResult> answer,
                                                            std::vector<MultiAddRequest>* seen,
                                                            MultiAddRequest request) {
    seen->push_back(std::move(request));
    co_return answer;
}

// Stands in for the workspace sync: each call records the recipient and consumes the next scripted
// answer. An empty answer list counts as success, so with {false, false} the first two syncs throw
// "offline" and a third one succeeds.
QCoro::Task<SyncReport> scriptedSync(QList<bool>* answers, QStringList* seen, QString recipient) {
    seen->append(recipient);
    const bool ok = answers->isEmpty() ? true : answers->takeFirst();
    if (!ok) throw std::runtime_error("offline");
    co_return SyncReport{};
}

// Builds a tile on kBoard at the given cell and sort order, with createdAt and updatedAt set to
// the same instant.
TileEntity tileAt(const QString& id, const QString& word, WordCategory category, int column, int row, int order) {
    const Timestamp now = Timestamp::systemNow();
    return TileEntity{.id = id,
                      .boardId = kBoard,
                      .wordHebrew = word,
                      .wordCategory = category,
                      .gridColumn = column,
                      .gridRow = row,
                      .sortOrder = order,
                      .createdAt = now,
                      .updatedAt = now};
}

}  // namespace

// Fixture shared by every test slot: init rebuilds the harness and clears the recorders, and
// open() creates the screen with recording services. window_ owns the screen through Qt parenting,
// so screen_ is a non-owning pointer that stays valid only until cleanup resets the window.
class TestBoardEditScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> h_;
    // Wraps the harness tile store; only the screen's services use it, while the helpers below
    // read p().tiles() directly and leave the counter untouched.
    std::unique_ptr<FailingTiles> tiles_;
    FakeHelpBubble bubble_;
    std::unique_ptr<QWidget> window_;
    BoardEditScreen* screen_ = nullptr;
    // The recorders below collect, in call order, the screen's navigation targets, board pushes,
    // shown messages and sync recipients.
    QStringList locations_;
    QStringList pushes_;
    QStringList messages_;
    QStringList syncs_;
    // Answers consumed one at a time by scriptedSync; tests fill it before a workspace save.
    QList<bool> syncAnswers_;
    // What the multi-add picker returns; reset in init so a test that never sets it gets an empty
    // optional.
    std::optional<MultiAddResult> multiAddAnswer_;
    std::vector<MultiAddRequest> multiAddRequests_;

    AppProviders& p() { return h_->providers(); }

    // Seeds a 4 by 3 board named Breakfast. The optional change hook runs before the board is
    // created, so a test can lock it, resize it or set a remote role without a second write.
    void seedBoard(std::function<void(BoardEntity&)> change = {}) {
        const Timestamp now = Timestamp::systemNow();
        BoardEntity board{.id = kBoard, .name = QStringLiteral("Breakfast"), .createdAt = now, .updatedAt = now};
        board.gridColumns = 4;
        board.gridRows = 3;
        if (change) change(board);
        awaitTask(p().boards().createBoard(board));
    }

    void addTile(const TileEntity& tile) { awaitTask(p().tiles().createTile(tile)); }

    // Tiles that the organizer moves: the categories are mixed up.
    void seedUnorganizedTiles() {
        // Categories alternate and the positions are scattered (a at 3,2, b at 0,0, c at 1,1, d at
        // 2,0), so the organizer has something to move.
        addTile(tileAt(QStringLiteral("a"), QStringLiteral("eat"), WordCategory::verb, 3, 2, 0));
        addTile(tileAt(QStringLiteral("b"), QStringLiteral("bread"), WordCategory::noun, 0, 0, 1));
        addTile(tileAt(QStringLiteral("c"), QStringLiteral("drink"), WordCategory::verb, 1, 1, 2));
        addTile(tileAt(QStringLiteral("d"), QStringLiteral("milk"), WordCategory::noun, 2, 0, 3));
    }

    // Opens the screen on kBoard, optionally inside a workspace, at a given window size and
    // language; it returns only once the screen has left the loading state.
    void open(std::optional<QString> workspace = std::nullopt, QSize size = QSize(1280, 800),
              AppLanguage language = AppLanguage::en) {
        // The harness's default services supply the settings panel and print action; everything
        // else is wired by hand below so tests can record or script it.
        BoardEditScreenServices defaults = boardEditServicesFor(p(), {});
        BoardEditScreenServices services{
            .boardWatches = p().boardWatches(),
            .boards = p().boards(),
            .tiles = *tiles_,
            .undo = p().undoRedo(),
            .analytics = p().analytics(),
            .magnifier = p().magnifier(),
            .userSettings = p().userSettings(),
            .categoryColors = p().categoryColors(),
            .neutralText = p().neutralTextLanguage(),
            .helpBubble = bubble_,
            .icons = &p().icons(),
            .clock = *p().environment().clock,
            .pictures = std::nullopt,
            .syncBadge = std::nullopt,
            .settingsPanel = defaults.settingsPanel,
            .go = [this](const QString& location) { locations_ << location; },
            .guidedMode = nullptr,
            .closeApplication = {},
            .pushBoard = [this](const QString& id) { pushes_ << id; },
            .syncWorkspace = [this](QString id) { return scriptedSync(&syncAnswers_, &syncs_, std::move(id)); },
            .printBoard = defaults.printBoard,
            .openTileEditor = {},
            .openMultiAdd =
                [this](MultiAddRequest request) {
                    // Each call copies the current answer, so a test has to set multiAddAnswer_
                    // before it triggers the picker.
                    return scriptedMultiAdd(multiAddAnswer_, &multiAddRequests_, std::move(request));
                },
            .openAiChat = {},
            .dynamicRow = DynamicRowEditingServices{.boards = p().boards(),
                                                    .tiles = *tiles_,
                                                    .undo = p().undoRedo(),
                                                    .dynamicRow = p().dynamicRow(),
                                                    .analytics = p().analytics(),
                                                    .settings = p().userSettingsRepository(),
                                                    .clock = *p().environment().clock,
                                                    .uuids = *p().environment().uuids},
            .colorName = {},
        };
        window_ = std::make_unique<QWidget>();
        // English uses a plain English locale; every other language goes through localeFor, and
        // the layout direction follows the language so RTL rows lay the screen out right to left.
        window_->setLocale(language == AppLanguage::en ? QLocale(QLocale::English) : localeFor(language));
        window_->setLayoutDirection(uiDirectionFor(language));
        window_->resize(size);
        // Parented to the window, so destroying window_ also deletes the screen.
        screen_ = new BoardEditScreen(std::move(services), BoardEditRoute{.boardId = kBoard, .workspace = workspace},
                                      window_.get());
        screen_->setGeometry(QRect(QPoint(0, 0), size));
        // Collects every messageShown text in messages_, which is how the tests read the screen's
        // toasts and reports.
        connect(screen_, &BoardEditScreen::messageShown, this, [this](const QString& text) { messages_ << text; });
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Both shown and missing end the wait, which lets tests of a board that does not exist
        // open the screen as well.
        QTRY_VERIFY(screen_->state() != BoardEditScreen::State::loading);
    }

    // Reads the store directly and renders each tile as id@column,row in the order the store
    // returns them, for example "a@3,2 b@0,0 c@1,1 d@2,0" right after seeding.
    QString positions() {
        QStringList parts;
        for (const auto& t : awaitTask(p().tiles().getTilesForBoard(kBoard)))
            parts << QStringLiteral("%1@%2,%3").arg(t->id).arg(t->gridColumn).arg(t->gridRow);
        return parts.join(' ');
    }

    // The kind of the newest entry still to undo, or "" when there is none.
    QString undoTop() {
        const auto row = awaitTask(p().undoDao().getUndoTop(kBoard));
        // Reads the action type column of the newest undo row, so tests can tell which kind of
        // action recorded the last entry.
        return row ? row->text(undo_col::actionType) : QString();
    }

    // Clicks at 5,5 from the top left rather than at the centre, a point that falls inside even
    // small buttons.
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

    // Touch-style press and release at the centre of the tile's widget, mapped into window
    // coordinates because the finger acts on the whole window.
    void tapTile(const QString& id) {
        Finger finger(*window_);
        QWidget* tile = screen_->grid()->tileWidget(id);
        const QPoint at = tile->mapTo(window_.get(), tile->rect().center());
        finger.press(at);
        finger.release(at);
    }

    // Three tiles multi-selected, the batch panel open with one step up of the text size.
    void batchEditThreeTilesTextSize(std::function<void(BoardEntity&)> board = {}) {
        seedBoard(std::move(board));
        seedUnorganizedTiles();
        open();
        QTRY_VERIFY(screen_->grid());
        QTRY_COMPARE(screen_->grid()->tiles().size(), std::size_t(4));
        tapTile(QStringLiteral("a"));
        tapTile(QStringLiteral("b"));
        QTRY_VERIFY(screen_->isMultiSelect());
        tapTile(QStringLiteral("c"));
        QTRY_COMPARE(screen_->grid()->multiSelectedIds().size(), std::size_t(3));
        click(screen_->toolbar()->selectionToolbar()->batchEditButton());
        QVERIFY(screen_->batchEdit()->isOpen());
        QVERIFY(screen_->batchSlot()->isOpen());
        click(screen_->batchPanel()->appearance()->textSizeRow()->plusButton());
        QCOMPARE(screen_->batchEdit()->editedFieldNames(), QStringList{QStringLiteral("textScale")});
        // The grid draws the change on the selected tiles before anything is written, and keeps the saved tiles.
        QTRY_COMPARE(shownTextScale(QStringLiteral("a")), 1.1);
        QCOMPARE(shownTextScale(QStringLiteral("d")), 1.0);
        for (const TileEntity& tile : screen_->grid()->tiles()) QCOMPARE(tile.textScale.value_or(1.0), 1.0);
    }
    // What the grid currently draws for the tile, with a missing textScale read as 1.0.
    double shownTextScale(const QString& id) { return screen_->grid()->tileWidget(id)->tile().textScale.value_or(1.0); }

    // Scales as saved in the store, keyed by tile id, with a missing textScale read as 1.0, so a
    // preview never shows up here.
    std::map<QString, double> storedTextScales() {
        std::map<QString, double> out;
        for (const auto& t : awaitTask(p().tiles().getTilesForBoard(kBoard))) out[t->id] = t->textScale.value_or(1.0);
        return out;
    }

private slots:
    // Each test gets a new harness, with startup marked complete before any screen opens; the fake
    // bubble and the recorders are cleared because they are fixture members that outlive a single
    // test.
    void init() {
        h_ = std::make_unique<AppHarness>();
        h_->build();
        p().startup().markCompleted();
        tiles_ = std::make_unique<FailingTiles>(p().tiles());
        bubble_.shownTexts.clear();
        bubble_.lastAnchor = nullptr;
        bubble_.showing = 0;
        bubble_.dismissCount = 0;
        locations_.clear();
        pushes_.clear();
        messages_.clear();
        syncs_.clear();
        syncAnswers_.clear();
        multiAddAnswer_.reset();
        multiAddRequests_.clear();
    }
    // Order matters: the window goes first because the screen holds references into the wrapper
    // and the harness, then the wrapper, which holds a reference into the harness, and the harness
    // last.
    void cleanup() {
        window_.reset();
        screen_ = nullptr;
        tiles_.reset();
        h_.reset();
    }

    // At 1280 pixels wide the bar shows the edit-mode label and hides the magnifier, the opposite
    // of the phone case further down.
    void opensTheSeededBoardInEditMode() {
        seedBoard();
        seedUnorganizedTiles();
        open();
        QCOMPARE(screen_->state(), BoardEditScreen::State::shown);
        QCOMPARE(screen_->appBar()->titleLabel()->text(), QStringLiteral("Breakfast"));
        QCOMPARE(screen_->appBar()->editModeLabel()->text(), QStringLiteral("Edit mode"));
        QVERIFY(screen_->appBar()->editModeLabel()->isVisible());
        QVERIFY(!screen_->appBar()->magnifierButton()->isVisible());
        QVERIFY(screen_->appBar()->helpButton()->helpText().startsWith(QStringLiteral("In edit mode you can:")));
        QTRY_VERIFY(screen_->grid());
        QTRY_COMPARE(screen_->grid()->tiles().size(), std::size_t(4));
        // The grid is opened editable, and the normal toolbar is shown because the seeded board is
        // not protected.
        QVERIFY(screen_->grid()->config().contentEditable);
        QCOMPARE(screen_->toolbar()->content(), EditToolbar::Content::normal);
    }

    void plainViewsForAMissingBoard() {
        // No board is seeded, so the screen opens straight into the missing state.
        open();
        QCOMPARE(screen_->state(), BoardEditScreen::State::missing);
        QCOMPARE(screen_->messageLabel()->text(), QStringLiteral("Board not found"));
        // It follows the board: one that appears is shown, one deleted goes back to the message.
        seedBoard();
        QTRY_COMPARE(screen_->state(), BoardEditScreen::State::shown);
        awaitTask(p().boards().deleteBoard(kBoard));
        QTRY_COMPARE(screen_->state(), BoardEditScreen::State::missing);
    }

    // The PDF/Print button goes through the print dialog; whatever the dialog came to, the user is told, and a
    // cancelled dialog says nothing.
    void printingSaysWhatCameOfIt_data() {
        // dialog selects how the fake printer behaves; said is the exact list of messages that
        // must follow.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("printed") << "print" << QStringList{QStringLiteral("The board was sent to the printer.")};
        QTest::newRow("saved to a file") << "save"
                                         << QStringList{QStringLiteral(
                                                "The board was saved to \u2068/tmp/boards/Breakfast.pdf\u2069")};
        QTest::newRow("failed") << "fail"
                                << QStringList{QStringLiteral("The board could not be printed. Please try again.")};
        QTest::newRow("cancelled") << "cancel" << QStringList{};
    }
    void printingSaysWhatCameOfIt() {
        QFETCH(QString, dialog);
        QFETCH(QStringList, said);
        seedBoard();
        seedUnorganizedTiles();
        // The printer flags are set before open, so the first click already meets the scripted
        // dialog.
        h_->printer.cancelled = dialog == "cancel";
        h_->printer.failPrinting = dialog == "fail";
        h_->printer.saveToFile = dialog == "save" ? QStringLiteral("/tmp/boards/Breakfast.pdf") : QString();
        open();
        QTRY_VERIFY(screen_->grid() != nullptr && !screen_->grid()->tiles().empty());
        click(screen_->toolbar()->pdfButton());
        // The job is named after the board, and it is recorded even for a cancelled dialog.
        QTRY_COMPARE(h_->printer.jobNames, QStringList{QStringLiteral("Breakfast")});
        QTRY_COMPARE(messages_, said);
        // A cancelled dialog prints no page; the other outcomes print the whole board on one page.
        if (dialog != "cancel") QCOMPARE(h_->printer.pages.size(), 1);
        // A second print is not held back by the first.
        click(screen_->toolbar()->pdfButton());
        QTRY_COMPARE(h_->printer.jobNames.size(), 2);
    }

    void undoAndRedoThroughTheToolbar() {
        seedBoard();
        seedUnorganizedTiles();
        open();
        const QString before = positions();
        click(screen_->toolbar()->organizeButton());
        // Organizing changes positions on this seed, so before and after are different strings and
        // undo and redo can be told apart.
        QTRY_VERIFY(positions() != before);
        const QString after = positions();
        QTRY_VERIFY(screen_->toolbar()->undoButton()->isEnabled());
        click(screen_->toolbar()->undoButton());
        QTRY_COMPARE(positions(), before);
        QTRY_VERIFY(screen_->toolbar()->redoButton()->isEnabled());
        click(screen_->toolbar()->redoButton());
        QTRY_COMPARE(positions(), after);
        // The grid follows the store.
        QTRY_COMPARE(screen_->grid()->tiles().front().gridColumn,
                     awaitTask(p().tiles().getTilesForBoard(kBoard)).front()->gridColumn);
        // One undo plus one redo make two undo_triggered events, so both directions are counted
        // under that name.
        QTRY_COMPARE(h_->analytics.count(QStringLiteral("undo_triggered")), 2);
    }

    void organizingRecordsOneEntryAndThenSaysItIsDone() {
        seedBoard();
        seedUnorganizedTiles();
        open();
        QTRY_VERIFY(screen_->grid() != nullptr && !screen_->grid()->tiles().empty());
        // Called directly rather than through the button, so the test can await the whole organize
        // before checking the message and the write count.
        auto organizing = screen_->organizeBoard();
        awaitTask(std::move(organizing));
        QCOMPARE(messages_, QStringList{QStringLiteral("Board organized successfully")});
        // The whole reorder of four tiles is a single applyTileWrites call.
        QCOMPARE(tiles_->actions, 1);
        QCOMPARE(undoTop(), QStringLiteral("aiBulkEdit"));
        // Exactly one entry: one undo empties the history.
        QVERIFY(awaitTask(p().undoRedo().undo(kBoard)));
        QCOMPARE(undoTop(), QString());
        // Redo puts the organized layout back, so the second organize below starts from a board
        // that is already organized.
        QVERIFY(awaitTask(p().undoRedo().redo(kBoard)));

        // Organized already: the popup at the button, nothing written or recorded.
        QTRY_VERIFY(BoardOrganizerService::isAlreadyOrganized(*screen_->board(), [this] {
            std::vector<TileEntity> out;
            for (const auto& t : awaitTask(p().tiles().getTilesForBoard(kBoard))) out.push_back(*t);
            return out;
        }()));
        QTRY_COMPARE(screen_->grid()->tiles().size(), std::size_t(4));
        auto again = screen_->organizeBoard();
        awaitTask(std::move(again));
        QCOMPARE(bubble_.shownTexts, QStringList{QStringLiteral("The board is already organized :)")});
        QCOMPARE(bubble_.lastAnchor, screen_->toolbar()->organizeButton());
        // Still 1: the second organize wrote nothing, and it showed the fake bubble anchored at
        // the organize button.
        QCOMPARE(tiles_->actions, 1);
    }

    void organizingAnEmptyBoardDoesNothing() {
        seedBoard();
        open();
        // With no tiles there is nothing to organize: no message, no write and no undo entry.
        auto organizing = screen_->organizeBoard();
        awaitTask(std::move(organizing));
        QVERIFY(messages_.isEmpty());
        QCOMPARE(tiles_->actions, 0);
        QCOMPARE(undoTop(), QString());
    }

    void aFailedOrganizeSaysSoAndLeavesTheBoard() {
        seedBoard();
        seedUnorganizedTiles();
        open();
        const QString before = positions();
        // The organize write now fails with "disk full", which the screen reports with an "Error:
        // " prefix.
        tiles_->failNext = true;
        auto organizing = screen_->organizeBoard();
        awaitTask(std::move(organizing));
        QCOMPARE(messages_, QStringList{QStringLiteral("Error: disk full")});
        QCOMPARE(positions(), before);
        QCOMPARE(undoTop(), QString());
        // The grid shows what is stored.
        QTRY_VERIFY(screen_->grid());
        // Each tile the grid shows is checked against the store by id, so nothing the failed
        // organize tried to do is still drawn.
        for (const TileEntity& shown : screen_->grid()->tiles()) {
            const auto stored = awaitTask(p().tiles().getTileById(shown.id));
            QCOMPARE(shown.gridColumn, stored->gridColumn);
            QCOMPARE(shown.gridRow, stored->gridRow);
        }
    }

    void multiAddReportsWhatHappened_data() {
        // For each row: tiles the picker adds, existing tiles it deletes (at most 2, taken from a
        // and b), whether the grid widens to 6 columns, and the exact message expected.
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("removed");
        QTest::addColumn<bool>("resize");
        QTest::addColumn<QString>("message");
        QTest::newRow("added") << 2 << 0 << false << "2 tiles added";
        // Deletions alone are not "0 tiles added".
        QTest::newRow("removed only") << 0 << 2 << false << "2 tiles removed";
        // Counts are not made singular: one added and one removed read "1 tiles added, 1 removed".
        QTest::newRow("both") << 1 << 1 << false << "1 tiles added, 1 removed";
        QTest::newRow("resized") << 1 << 0 << true << "1 tiles added";
    }
    void multiAddReportsWhatHappened() {
        QFETCH(int, added);
        QFETCH(int, removed);
        QFETCH(bool, resize);
        QFETCH(QString, message);
        seedBoard();
        seedUnorganizedTiles();
        open();
        MultiAddResult result;
        for (int i = 0; i < added; ++i)
            result.tiles.push_back(tileAt(QStringLiteral("new%1").arg(i), QString(), WordCategory::noun, i, 2, 10 + i));
        const QStringList existing{QStringLiteral("a"), QStringLiteral("b")};
        for (int i = 0; i < removed; ++i) result.deletedTileIds << existing[i];
        if (resize) result.newColumns = 6;
        result.symbolCount = added;
        multiAddAnswer_ = result;
        auto adding = screen_->openMultiAdd();
        awaitTask(std::move(adding));
        QCOMPARE(multiAddRequests_.size(), std::size_t(1));
        // The picker is told the visible column count, 4 for this 4-column board.
        QCOMPARE(multiAddRequests_.front().visibleColumns, 4);
        QCOMPARE(messages_, QStringList{message});
        // Store size is 4 + added - removed; for the "both" row that is 4 + 1 - 1 = 4 tiles.
        QCOMPARE(awaitTask(p().tiles().getTilesForBoard(kBoard)).size(), std::size_t(4 + added - removed));
        QCOMPARE(undoTop(), QStringLiteral("multiAdd"));
        QCOMPARE(h_->analytics.count(QStringLiteral("multi_add_completed")), 1);
        const auto board = awaitTask(p().boards().getBoardById(kBoard));
        QCOMPARE(board->gridColumns, resize ? 6 : 4);
        // One entry undoes all of it, the grid size too.
        QVERIFY(awaitTask(p().undoRedo().undo(kBoard)));
        // A single undo brings back the four seeded tiles and the column count of 4, even on the
        // resize row.
        QCOMPARE(awaitTask(p().tiles().getTilesForBoard(kBoard)).size(), std::size_t(4));
        QCOMPARE(awaitTask(p().boards().getBoardById(kBoard))->gridColumns, 4);
    }

    void multiAddWithNothingPickedWritesNothing() {
        seedBoard();
        open();
        // An empty result, unlike an empty optional, means the picker returned with nothing
        // picked.
        multiAddAnswer_ = MultiAddResult{};
        auto adding = screen_->openMultiAdd();
        awaitTask(std::move(adding));
        QCOMPARE(messages_, QStringList{QStringLiteral("No images or words were picked")});
        QCOMPARE(tiles_->actions, 0);
        QCOMPARE(undoTop(), QString());
    }

    void aFailedMultiAddSaysSoAndUndoesTheResize() {
        seedBoard();
        seedUnorganizedTiles();
        open();
        MultiAddResult result;
        result.tiles.push_back(tileAt(QStringLiteral("n"), QStringLiteral("egg"), WordCategory::noun, 4, 0, 9));
        // The widening to 5 columns has to roll back along with the failed tile write: the board
        // keeps 4 columns and no completion event is recorded.
        result.newColumns = 5;
        multiAddAnswer_ = result;
        tiles_->failNext = true;
        auto adding = screen_->openMultiAdd();
        awaitTask(std::move(adding));
        QCOMPARE(messages_, QStringList{QStringLiteral("Error: disk full")});
        QCOMPARE(awaitTask(p().tiles().getTilesForBoard(kBoard)).size(), std::size_t(4));
        QCOMPARE(awaitTask(p().boards().getBoardById(kBoard))->gridColumns, 4);
        QCOMPARE(undoTop(), QString());
        QCOMPARE(h_->analytics.count(QStringLiteral("multi_add_completed")), 0);
    }

    void dynamicRowButtonSwitchesTheRowAndTheGridShowsItsBand() {
        // A locked board, to show that this button works even where the toolbar is reduced to its
        // protected set.
        seedBoard([](BoardEntity& b) { b.isLocked = true; });
        open();
        // Also on a protected board.
        QCOMPARE(screen_->toolbar()->content(), EditToolbar::Content::protectedBoard);
        QTRY_VERIFY(screen_->grid());
        QVERIFY(!screen_->grid()->dynamicRowBand());
        click(screen_->toolbar()->dynamicRowButton());
        // The toggle is written to the stored board; the grid config and its band then follow the
        // store.
        QTRY_VERIFY(awaitTask(p().boards().getBoardById(kBoard))->dynamicRowEnabled);
        QTRY_VERIFY(screen_->grid()->config().dynamicRowEnabled);
        QTRY_VERIFY(screen_->grid()->dynamicRowBand());
        QCOMPARE(undoTop(), QStringLiteral("updateBoard"));
    }

    void batchEditSavesAllSelectedTilesAsOneEntry() {
        // After the helper, the panel is open with three tiles previewed at 1.1 and nothing
        // written yet.
        batchEditThreeTilesTextSize();
        const int actionsBefore = tiles_->actions;
        click(screen_->batchPanel()->saveButton());
        QTRY_VERIFY(!screen_->batchEdit()->isOpen());
        // Three tiles change with exactly one more write, and that write is recorded as a single
        // undo entry.
        QCOMPARE(tiles_->actions, actionsBefore + 1);
        const auto scales = storedTextScales();
        for (const QString id : {"a", "b", "c"}) QCOMPARE(scales.at(id), 1.1);
        QCOMPARE(scales.at(QStringLiteral("d")), 1.0);
        QVERIFY(!undoTop().isEmpty());
        // Saving also leaves multi-select.
        QTRY_VERIFY(!screen_->isMultiSelect());
        // One undo takes back all three.
        awaitTask(p().undoRedo().undo(kBoard));
        for (const auto& [id, scale] : storedTextScales()) QCOMPARE(scale, 1.0);
    }

    void batchEditCancelWritesNothing() {
        batchEditThreeTilesTextSize();
        const int actionsBefore = tiles_->actions;
        // Cancel closes the panel without writing and takes the 1.1 preview off the grid.
        click(screen_->batchPanel()->cancelButton());
        QTRY_VERIFY(!screen_->batchEdit()->isOpen());
        QCOMPARE(tiles_->actions, actionsBefore);
        QCOMPARE(undoTop(), QString());
        for (const auto& [id, scale] : storedTextScales()) QCOMPARE(scale, 1.0);
        // The preview is gone from the grid too.
        QTRY_COMPARE(shownTextScale(QStringLiteral("a")), 1.0);
    }

    // The preview is only drawn: deleting the selection while the panel is open, or dragging a previewed tile,
    // stores the saved tiles, so their undo brings back what was saved and never the preview's value.
    void thePreviewIsNeverStored() {
        batchEditThreeTilesTextSize();
        // Deletes a, b and c while the panel is still open, leaving only d in the store.
        click(screen_->toolbar()->selectionToolbar()->deleteButton());
        QTRY_COMPARE(storedTextScales().size(), std::size_t(1));
        QCOMPARE(undoTop(), QStringLiteral("deleteTiles"));
        QVERIFY(awaitTask(p().undoRedo().undo(kBoard)));
        const auto scales = storedTextScales();
        QCOMPARE(scales.size(), std::size_t(4));
        // The undo restores all four at 1.0; a previewed 1.1 would fail this check for that tile's
        // id.
        for (const auto& [id, scale] : scales) QVERIFY2(scale == 1.0, qPrintable(id));
    }
    void aDraggedPreviewIsStoredAsSaved() {
        // Room for the group a, b, c to move one cell down and toward the end.
        batchEditThreeTilesTextSize([](BoardEntity& b) {
            b.gridColumns = 5;
            b.gridRows = 4;
        });
        EditTileGrid* grid = screen_->grid();
        auto centre = [grid, this](int column, int row) {
            return grid->layer()->mapTo(window_.get(), grid->cellRect(column, row).center().toPoint());
        };
        Finger finger(*window_);
        // The press starts on cell 0,0, which holds b, one of the selected tiles, and the test
        // waits up to two seconds for the hold to turn into a drag.
        finger.press(centre(0, 0));
        QVERIFY(QTest::qWaitFor([grid] { return grid->isDragging(); }, 2000));
        // A shift of one column and one row moves the whole selection: b from 0,0 to 1,1, c from
        // 1,1 to 2,2 and a from 3,2 to 4,3, while d stays at 2,0.
        finger.glide(centre(0, 0), centre(1, 1));
        finger.release(centre(1, 1));
        QTRY_COMPARE(undoTop(), QStringLiteral("moveTiles"));
        QCOMPARE(positions(), QStringLiteral("a@4,3 b@1,1 c@2,2 d@2,0"));
        // The move stores the saved scales, 1.0, even though the moved tiles are still drawn at
        // 1.1.
        for (const auto& [id, scale] : storedTextScales()) QVERIFY2(scale == 1.0, qPrintable(id));
        // Still drawn with the preview while the panel stays open.
        QCOMPARE(shownTextScale(QStringLiteral("b")), 1.1);
    }

    void aFailedBatchSaveSaysSoAndKeepsThePanel() {
        batchEditThreeTilesTextSize();
        // The batch save's write fails; the error is reported, the panel stays open so the edit is
        // not lost, and the store keeps 1.0.
        tiles_->failNext = true;
        click(screen_->batchPanel()->saveButton());
        QTRY_COMPARE(messages_, QStringList{QStringLiteral("Error: disk full")});
        QVERIFY(screen_->batchEdit()->isOpen());
        for (const auto& [id, scale] : storedTextScales()) QCOMPARE(scale, 1.0);
    }

    // Long Arabic labels make the toolbar's buttons scroll sideways; the screen stays as wide as its window.
    void theToolbarNeverWidensTheScreen() {
        seedBoard();
        open();
        // Switched after opening, so the screen has to retranslate and relayout while it is shown;
        // the wait below ends once the label no longer reads in English.
        window_->setLocale(QLocale(QLocale::Arabic));
        window_->setLayoutDirection(Qt::RightToLeft);
        QTRY_VERIFY(screen_->toolbar()->multiAddButton()->label() != QStringLiteral("Multi-add"));
        // The minimum width hint stays within 800 even with the longer Arabic labels.
        QVERIFY2(screen_->minimumSizeHint().width() <= 800,
                 qPrintable(QString::number(screen_->minimumSizeHint().width())));
    }

    void leavingPushesTheBoardAndOpensThePlayer() {
        seedBoard();
        open();
        // Save pushes the board first and then navigates to the board's player location.
        QTest::mouseClick(screen_->appBar()->saveButton(), Qt::LeftButton);
        QCOMPARE(pushes_, QStringList{kBoard});
        QCOMPARE(locations_, QStringList{QStringLiteral("/board/b-edit")});
        // The system back action leaves the same way.
        QTest::keyClick(screen_, Qt::Key_Escape);
        QCOMPARE(pushes_.size(), 2);
    }

    void aWorkspaceSaveSyncsAndOffersRetryOnFailure() {
        // A managed board with a counterpart email, opened in a workspace whose id contains a
        // space.
        seedBoard([](BoardEntity& b) {
            b.remoteRole = QStringLiteral("managed");
            b.remoteCounterpartEmail = QStringLiteral("pat+1@example.org");
        });
        open(QStringLiteral("rid 1"));
        QVERIFY(screen_->toolbar()->previewButton()->isVisible());
        // Both syncs fail, so the failure dialog appears after the first save and again after the
        // retry.
        syncAnswers_ = {false, false};
        auto saving = screen_->saveWorkspace();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window_->findChild<QDialog*>(QStringLiteral("workspace-save-failed"))));
        // Once a sync fails the screen is no longer in its saving state, so the dialog can offer
        // retry and leave.
        QVERIFY(!screen_->isSavingWorkspace());
        // Retry syncs again; it fails again and the dialog comes back; leaving goes to the workspace.
        dialog->findChild<QPushButton*>(QStringLiteral("workspace-save-retry"))->click();
        QTRY_COMPARE(syncs_.size(), 2);
        QTRY_VERIFY((dialog = window_->findChild<QDialog*>(QStringLiteral("workspace-save-failed"))) &&
                    dialog->isVisible());
        dialog->findChild<QPushButton*>(QStringLiteral("workspace-save-leave"))->click();
        // Leave finishes the saving task; the test awaits it before checking where the screen
        // went.
        awaitTask(std::move(saving));
        QCOMPARE(syncs_, (QStringList{QStringLiteral("rid 1"), QStringLiteral("rid 1")}));
        // The workspace id and the counterpart email are percent-encoded into the manage-patients
        // location, and leaving this way pushes nothing.
        QCOMPARE(locations_, QStringList{QStringLiteral("/manage-patients/rid%201?email=pat%2B1%40example.org")});
        QVERIFY(pushes_.isEmpty());
    }

    void aWorkspaceSaveThatWorksLeavesAtOnce() {
        seedBoard([](BoardEntity& b) { b.remoteRole = QStringLiteral("managed"); });
        open(QStringLiteral("rid"));
        // No answers are scripted, so the sync succeeds and the screen navigates away at once.
        auto saving = screen_->saveWorkspace();
        awaitTask(std::move(saving));
        // This board has no counterpart email, so no email query is added.
        QCOMPARE(locations_, QStringList{QStringLiteral("/manage-patients/rid")});
        // After a successful save the flag stays set; preview then opens the player with the
        // workspace id kept as a query.
        QVERIFY(screen_->isSavingWorkspace());
        screen_->openPreview();
        QCOMPARE(locations_.last(), QStringLiteral("/board/b-edit?workspace=rid"));
    }

    void protectedBoardsKeepOnlyWhatDoesNotChangeThem_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("locked") << "locked";
        // Each kind marks a board protected in a different way: locked, a legacy pack description,
        // or a remote role of builtin, received or inspect.
        QTest::newRow("legacy pack") << "pack";
        QTest::newRow("built-in") << "builtin";
        QTest::newRow("received") << "received";
        QTest::newRow("inspected") << "inspect";
    }
    void protectedBoardsKeepOnlyWhatDoesNotChangeThem() {
        QFETCH(QString, kind);
        seedBoard([kind](BoardEntity& b) {
            if (kind == QLatin1String("locked"))
                b.isLocked = true;
            else if (kind == QLatin1String("pack"))
                b.description = QStringLiteral("tovaka_pack");
            else
                b.remoteRole = kind;
        });
        seedUnorganizedTiles();
        open();
        QVERIFY(screen_->isProtected());
        QCOMPARE(screen_->toolbar()->content(), EditToolbar::Content::protectedBoard);
        QVERIFY(screen_->appBar()->helpButton()->helpText().startsWith(
            QStringLiteral("This is a built-in board that can't be edited.")));
        QTRY_VERIFY(screen_->grid());
        QVERIFY(!screen_->grid()->config().contentEditable);
        // Organize and the settings drawer are both refused here, and the write count stays at 0
        // through both.
        auto organizing = screen_->organizeBoard();
        awaitTask(std::move(organizing));
        screen_->openSettingsDrawer();
        QVERIFY(!screen_->isSettingsDrawerOpen());
        QCOMPARE(tiles_->actions, 0);
    }

    void toolbarStandsWhereTheReadingLineStands() {
        seedBoard([](BoardEntity& b) { b.readingLinePosition = ReadingLinePosition::bottom; });
        open();
        // The grandparent of the grid's message label serves as the grid area; with the reading
        // line at the bottom, the toolbar sits below it.
        QTRY_VERIFY(screen_->toolbar()->y() > screen_->gridMessageLabel()->parentWidget()->parentWidget()->y());
        // Updated straight in the store, not through the screen, so the screen has to follow the
        // watched board and move the toolbar to the top.
        awaitTask(p().boards().updateBoard(
            awaitTask(p().boards().getBoardById(kBoard))->copyWith({.readingLinePosition = ReadingLinePosition::top})));
        QTRY_VERIFY(screen_->isToolbarOnTop());
        QTRY_VERIFY(screen_->toolbar()->y() < screen_->gridMessageLabel()->parentWidget()->parentWidget()->y());
    }

    void settingsOpenInASideDrawer() {
        seedBoard();
        open();
        click(screen_->toolbar()->settingsButton());
        QVERIFY(screen_->isSettingsDrawerOpen());
        QVERIFY(screen_->settingsPanel());
        QCOMPARE(screen_->settingsPanel()->boardId(), kBoard);
        // The drawer panel is 500 pixels wide, and its closeRequested signal alone is enough to
        // close the drawer.
        QCOMPARE(screen_->settingsPanel()->width(), 500);
        emit screen_->settingsPanel()->closeRequested();
        QVERIFY(!screen_->isSettingsDrawerOpen());
    }

    void phonesGetTheMagnifierAndNoEditModeLabel() {
        seedBoard();
        // 400 pixels wide counts as a phone: the magnifier shows and the edit-mode label hides.
        open(std::nullopt, QSize(400, 780));
        QVERIFY(screen_->appBar()->magnifierButton()->isVisible());
        QVERIFY(!screen_->appBar()->editModeLabel()->isVisible());
        const bool before = p().magnifier().isEnabled();
        QTest::mouseClick(screen_->appBar()->magnifierButton(), Qt::LeftButton);
        // The click toggles the shared magnifier state, whatever it was before, and the grid
        // config follows it.
        QCOMPARE(p().magnifier().isEnabled(), !before);
        QTRY_VERIFY(screen_->grid());
        QCOMPARE(screen_->grid()->config().magnifierActive, !before);
    }

    void visibleColumns_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("expected");
        // Columns, stored visible count, expected result: 0 means show all, a count above the
        // columns is capped at the columns, and anything from 1 to the columns is kept.
        QTest::newRow("zero") << 6 << 0 << 6;
        QTest::newRow("equal") << 6 << 6 << 6;
        QTest::newRow("above") << 6 << 9 << 6;
        QTest::newRow("one") << 6 << 1 << 1;
        QTest::newRow("one less") << 6 << 5 << 5;
    }
    void visibleColumns() {
        QFETCH(int, columns);
        QFETCH(int, visible);
        QFETCH(int, expected);
        // A static helper, so a bare board is enough, with no screen opened.
        BoardEntity board;
        board.gridColumns = columns;
        board.visibleColumns = visible;
        QCOMPARE(BoardEditScreen::effectiveVisibleColumns(board), expected);
    }

    // A name longer than the bar's middle is cut on one line with an ellipsis at its end, whatever its script; the
    // label keeps the whole name.
    void aLongTitleIsCutWithAnEllipsis_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("cut");
        const QString english = QStringLiteral(
            "Breakfast, lunch and dinner with all the snacks in between, for every day of the week and the weekend");
        const QString hebrew = QString::fromUtf8(
            "ארוחת בוקר, צהריים וערב עם כל החטיפים שביניהם, לכל יום בשבוע ולסוף השבוע, בבית ובגן ובכל מקום אחר");
        const QString arabic = QString::fromUtf8(
            "الفطور والغداء والعشاء مع كل الوجبات الخفيفة بينها، لكل يوم من أيام الأسبوع وعطلة نهاية الأسبوع");
        QTest::newRow("english") << english << false << true;
        QTest::newRow("hebrew") << hebrew << false << true;
        QTest::newRow("english on a phone") << english << true << true;
        QTest::newRow("hebrew on a phone") << hebrew << true << true;
        QTest::newRow("a short name stays whole") << QStringLiteral("Breakfast") << false << false;
        QTest::newRow("arabic") << arabic << false << true;
    }
    void aLongTitleIsCutWithAnEllipsis() {
        QFETCH(QString, name);
        QFETCH(bool, phone);
        QFETCH(bool, cut);
        FakeHelpBubble bubble;
        QWidget window;
        // A bare app bar in its own window, with no screen; RTL names also switch the window to
        // right to left.
        window.resize(phone ? 400 : 1280, 120);
        if (name.isRightToLeft()) window.setLayoutDirection(Qt::RightToLeft);
        auto* bar = new BoardEditAppBar(&p().icons(), bubble, std::nullopt, &window);
        BoardEntity board;
        board.name = name;
        BoardEditAppBar::Look look;
        look.background = QColor(Qt::white);
        look.foreground = QColor(Qt::black);
        look.phone = phone;
        bar->setBoard(board, look);
        bar->setGeometry(0, 0, window.width(), bar->height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        BoardEditTitle* title = bar->titleLabel();
        QCOMPARE(title->text(), name);
        const QString shown = title->shownText();
        // Whatever is shown, cut or whole, fits in the label's contents width when measured with
        // the label's own font.
        QVERIFY(title->fontMetrics().horizontalAdvance(shown) <= title->contentsRect().width());
        if (cut) {
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            // Before the ellipsis, the start of the name (an Arabic letter keeps its joined form with a joiner).
            QString kept = shown.chopped(1);
            // A zero width joiner may sit before the ellipsis; it is dropped before comparing, so
            // what is left must be a prefix of the full name.
            if (kept.endsWith(QChar(0x200D))) kept.chop(1);
            QVERIFY(!kept.isEmpty());
            QVERIFY(name.startsWith(kept));
        } else {
            QCOMPARE(shown, name);
        }
        // The middle keeps to its place: the name never runs under Save or the help button.
        const QRect titleInBar(title->mapTo(bar, QPoint(0, 0)), title->size());
        QVERIFY(!titleInBar.intersects(QRect(bar->helpButton()->mapTo(bar, QPoint(0, 0)), bar->helpButton()->size())));
        QVERIFY(!titleInBar.intersects(QRect(bar->saveButton()->mapTo(bar, QPoint(0, 0)), bar->saveButton()->size())));
    }

    void boardColourDecidesTheInk_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<bool>("light");
        // Colour, high contrast flag, and whether the board counts as light.
        QTest::newRow("white") << QColor(Qt::white) << false << true;
        QTest::newRow("black") << QColor(Qt::black) << false << false;
        // Relative luminance of #AAAAAA is about 0.40 (just above), of #A9A9A9 about 0.397.
        QTest::newRow("just above 0.4") << QColor(0xAB, 0xAB, 0xAB) << false << true;
        QTest::newRow("just below 0.4") << QColor(0xA9, 0xA9, 0xA9) << false << false;
        // With high contrast on, even white is not treated as light.
        QTest::newRow("high contrast") << QColor(Qt::white) << true << false;
    }
    void boardColourDecidesTheInk() {
        QFETCH(QColor, color);
        QFETCH(bool, highContrast);
        QFETCH(bool, light);
        // A pure static check; no screen is built.
        QCOMPARE(BoardEditScreen::isLightBoard(color, highContrast), light);
    }

    // The editor's toasts ("27 tiles added" after a multi-add) never lie on a cell of the grid, toolbar above or
    // below it; where the app bar has the room (a tablet's, a desktop's) they cover none of its controls or the
    // toolbar's, nor the board's name. Only the toast takes a tap: beside it, a tap reaches the screen under its band.
    void toastsStandOffTheGrid_data() {
        // Every language is tried on a phone, a tablet and a desktop, plus a desktop with the
        // toolbar below the grid; only the phone has no room in the app bar for the toast.
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("toolbarOnTop");
        QTest::addColumn<bool>("barHasRoom");
        for (const AppLanguage language : {AppLanguage::he, AppLanguage::en, AppLanguage::ar}) {
            const QByteArray code = languageCode(language).toLatin1();
            QTest::addRow("%s/phone", code.data()) << language << QSize(400, 800) << true << false;
            QTest::addRow("%s/tablet", code.data()) << language << QSize(800, 1100) << true << true;
            QTest::addRow("%s/desktop", code.data()) << language << QSize(1280, 800) << true << true;
            QTest::addRow("%s/desktop, toolbar below", code.data()) << language << QSize(1280, 800) << false << true;
        }
    }
    void toastsStandOffTheGrid() {
        QFETCH(AppLanguage, language);
        QFETCH(QSize, size);
        QFETCH(bool, toolbarOnTop);
        QFETCH(bool, barHasRoom);
        // The bundled fonts are loaded only once per process, since this slot runs once for every
        // data row.
        static bool fontsLoaded = false;
        if (!fontsLoaded) loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
        fontsLoaded = true;
        AppTheme::apply(*qApp, false);
        // A 6 by 5 grid, with the reading line, and so the toolbar, at the top or at the bottom
        // according to the row.
        seedBoard([toolbarOnTop](BoardEntity& b) {
            b.gridColumns = 6;
            b.gridRows = 5;
            b.readingLinePosition = toolbarOnTop ? ReadingLinePosition::top : ReadingLinePosition::bottom;
        });
        open(std::nullopt, size, language);
        QTRY_VERIFY(screen_->grid());
        MultiAddResult added;
        // 27 tiles fill the grid row by row as column i % 6 and row i / 6, so the last one, i =
        // 26, lands at 2,4.
        for (int i = 0; i < 27; ++i)
            added.tiles.push_back(tileAt(QStringLiteral("n%1").arg(i), QStringLiteral("w%1").arg(i), WordCategory::noun,
                                         i % 6, i / 6, i));
        added.symbolCount = 27;
        // Applied directly, skipping the picker; the message is compared with the localized text
        // for 27 in the screen's own language.
        awaitTask(screen_->applyMultiAdd(added));
        QCOMPARE(messages_,
                 QStringList{AppLocalizations::of(screen_).text(MessageId::beTilesAdded, {QStringLiteral("27")})});

        const QList<ToastView*> toasts = window_->findChildren<ToastView*>();
        QCOMPARE(toasts.size(), 1);
        ToastView* toast = toasts.first();
        // The position is read only after the toast's animation ends, so the final rectangle is
        // checked.
        QTRY_VERIFY(!toast->isAnimating());
        const QRect at(toast->mapTo(window_.get(), QPoint(0, 0)), toast->size());
        QVERIFY(window_->rect().contains(at));
        EditTileGrid* grid = screen_->grid();
        // All 30 cells are mapped from the grid's layer into window coordinates and none may meet
        // the toast.
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 6; ++column) {
                const QRect cell = grid->cellRect(column, row).toAlignedRect();
                const QRect inWindow(grid->layer()->mapTo(window_.get(), cell.topLeft()), cell.size());
                QVERIFY2(!inWindow.intersects(at),
                         qPrintable(QStringLiteral("the toast lies on cell %1,%2").arg(column).arg(row)));
            }
        if (barHasRoom) {
            QList<QWidget*> controls;
            // Every button in the app bar and the toolbar, plus the edit-mode label; hidden ones
            // are skipped.
            for (QAbstractButton* b : screen_->appBar()->findChildren<QAbstractButton*>()) controls << b;
            for (QAbstractButton* b : screen_->toolbar()->findChildren<QAbstractButton*>()) controls << b;
            controls << screen_->appBar()->editModeLabel();
            for (const QWidget* control : std::as_const(controls)) {
                if (!control->isVisible()) continue;
                const QRect r(control->mapTo(window_.get(), QPoint(0, 0)), control->size());
                QVERIFY2(!r.intersects(at), qPrintable(control->objectName() + QStringLiteral(" is under the toast")));
            }
            // With that room, the board's name stays in view beside it.
            const BoardEditTitle* title = screen_->appBar()->titleLabel();
            // The name is approximated by a strip 8 pixels tall, as wide as the shown text,
            // centred on the label; the toast must not cover it.
            const int nameWidth = title->fontMetrics().horizontalAdvance(title->shownText());
            const QPoint centre = title->mapTo(window_.get(), title->rect().center());
            QVERIFY(!QRect(centre.x() - nameWidth / 2, centre.y() - 4, nameWidth, 8).intersects(at));
        }
        // A tap on the toast is the toast's; a tap just beside it is not its band's.
        QWidget* onToast = window_->childAt(at.center());
        QVERIFY(onToast == toast || toast->isAncestorOf(onToast));
        for (const QPoint beside :
             {at.bottomLeft() + QPoint(at.width() / 2, 12), at.topRight() + QPoint(12, at.height() / 2)}) {
            if (!window_->rect().contains(beside)) continue;
            QWidget* under = window_->childAt(beside);
            QVERIFY(under != toast && !toast->isAncestorOf(under));
            QVERIFY(!under || under->objectName() != QStringLiteral("placedToastBand"));
        }
    }
};

// Generates main for this test class; the moc include after it is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestBoardEditScreen)
#include "test_board_edit_screen.moc"
