/*
 * Drives the board editor and the tile editor through the program's own router, screen factory and
 * composition-root services, over an AppHarness with a stored session and a scripted backend. Page
 * seeds a 4×3 board with one tile and routes to its edit path, so the RouterView builds the real
 * BoardEditScreen. TileEditorOverHost instead opens the tile editor directly over a bare host
 * widget and keeps the returned task, so a test can await the editor's final result. Screens,
 * dialogs and backend replies all arrive on the event loop, so the tests click real widgets and
 * poll with QTRY_ macros rather than checking at once.
 */
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>

#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "data/services/animated_pictogram_set.h"
#include "data/services/auth_service.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board_edit/board_edit_screen.h"
#include "presentation/board_edit/dynamic_row_editing.h"
#include "presentation/board_edit/edit_grid_widgets.h"
#include "presentation/board_edit/edit_tile_grid.h"
#include "presentation/board_edit/function/action_picker_dialog.h"
#include "presentation/board_edit/function/tappable_box.h"
#include "presentation/board_edit/function/target_board_picker.h"
#include "presentation/board_edit/function/tile_function_section.h"
#include "presentation/board_edit/panels/appearance_panel.h"
#include "presentation/board_edit/panels/content_panel.h"
#include "presentation/board_edit/panels/image_mode_chip.h"
#include "presentation/board_edit/panels/picture_section.h"
#include "presentation/board_edit/panels/tile_voice.h"
#include "presentation/board_edit/panels/web_image_search.h"
#include "presentation/board_edit/tile_edit_screen.h"
#include "presentation/board_edit/widgets/nikud_editor.h"
#include "presentation/board_edit/widgets/word_autocomplete_field.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/router_view.h"
#include "presentation/widgets/empty_cell.h"
#include "presentation/widgets/toast_view.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/fake_backend_replies.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"
#include "wiring/tile_edit_wiring.h"

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

// One board id is shared by Page's seeded board, each TileEditRequest and the edit route, so every
// part of a test points at the same board.
const QString kBoard = QStringLiteral("b-edit-wiring");
// The same clip id goes into both tovakaId and the animation asset path, so expectTheClipBack can
// check that the id and the path come back together.
constexpr int kClip = 100013;

// A clip on a tile, with its own play and line modes and its background shown.
TileEntity animatedTile() {
    // One timestamp serves as both createdAt and updatedAt, so the two fields agree.
    const Timestamp now = Timestamp::systemNow();
    TileEntity tile{.id = QStringLiteral("t-clip"),
                    .boardId = kBoard,
                    .wordHebrew = QStringLiteral("ball"),
                    .wordCategory = WordCategory::noun,
                    .imageSource = ImageSource::animation,
                    .imagePath = animationAssetPath(kClip),
                    .tovakaId = kClip,
                    .imagePinned = true,
                    .source = QStringLiteral("manual"),
                    .createdAt = now,
                    .updatedAt = now};
    // These three fields are set after construction. They are the ones a web pick clears, so a
    // rollback must restore them, as expectTheClipBack checks.
    tile.animationPlayMode = QStringLiteral("loop");
    tile.animationLineMode = QStringLiteral("static");
    tile.animationShowBackground = true;
    return tile;
}

// Gathers the message of each ToastView under window, in findChildren order. A failing check
// prints this list, so a missing toast is reported alongside the toasts that were shown.
QStringList shownToasts(const QWidget& window) {
    QStringList out;
    for (ToastView* toast : window.findChildren<ToastView*>()) out << toast->message();
    return out;
}

// The tile editor over a host, with the services the program builds for it from its composition root.
struct TileEditorOverHost {
    // The order matters: the session is stored before build so the providers start with it, and
    // startup is marked completed and the auth bootstrap is awaited before the editor opens.
    explicit TileEditorOverHost(std::optional<TileEntity> tile, QLocale::Language language = QLocale::English,
                                QSize size = QSize(1280, 800)) {
        h.storeSession(QStringLiteral("ann@example.org"), 3600);
        AppProviders& p = h.build();
        p.startup().markCompleted();
        awaitTask(p.auth().bootstrap());
        host.setLocale(QLocale(language));
        // Only English is laid out left to right; Hebrew and Arabic rows get right-to-left layout.
        host.setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
        host.resize(size);
        host.show();
        // The task is kept so that a test can await the editor's TileEditResult. The request is
        // for column 0, row 0 of a 4×3 grid.
        opening.emplace(openTileEditPage(
            &host, tileEditServicesFor(p),
            TileEditRequest{
                .boardId = kBoard, .tile = std::move(tile), .column = 0, .row = 0, .columns = 4, .rows = 3}));
        // Stays null if no TileEditScreen was put under host, which is why every test verifies it
        // first.
        editor = host.findChild<TileEditScreen*>();
    }

    // The web mode as the user opens it: its chip, which searches the tile's word.
    WebImageSearchPanel* openWebMode() {
        PictureSection* section = editor->contentPanel()->pictureSection();
        // Clicking the chip is what starts the search on the tile's word. The cast returns null if
        // the web widget is not a WebImageSearchPanel, and callers verify that.
        section->chipButton(ImageChip::web)->click();
        return qobject_cast<WebImageSearchPanel*>(section->webSearchWidget());
    }

    // Every save of a web picture is refused as a term the backend will not keep: no retry, a rollback at once.
    void refuseWebSaves() {
        // Replaces the backend's answer for every POST to /images/save with a 400 reply coded
        // image_search_blocked_term.
        h.backend.route("POST", "/images/save", [](const FakeHttpRequest&) {
            return fake_backend::codeReply(400, "image_search_blocked_term", QStringLiteral("Blocked"));
        });
    }

    // Members are destroyed in reverse order, so editor, opening and host go before h, and the
    // harness outlives everything built from it.
    AppHarness h;
    QWidget host;
    // This is optional because the task only exists once the constructor body runs. A test moves
    // it out in order to await it.
    std::optional<QCoro::Task<std::optional<TileEditResult>>> opening;
    TileEditScreen* editor = nullptr;
};

// Checks all six picture fields that animatedTile sets: source, path, id, both modes and the
// background flag.
void expectTheClipBack(const TileEditState& state) {
    QCOMPARE(state.imageSource, ImageSource::animation);
    QCOMPARE(state.imagePath, animationAssetPath(kClip));
    QCOMPARE(state.tovakaId, std::optional<int>(kClip));
    QCOMPARE(state.animationPlayMode, std::optional<QString>(QStringLiteral("loop")));
    QCOMPARE(state.animationLineMode, std::optional<QString>(QStringLiteral("static")));
    QCOMPARE(state.animationShowBackground, std::optional<bool>(true));
}

}  // namespace

// The board editor as the program routes and builds it: every part it hands work to is there.
class TestBoardEditWiring : public QObject {
    Q_OBJECT

private:
    // The session is stored and bootstrapped first. Then a board owned by that account and one
    // tile t0 are created, and the router is sent to the edit path before the RouterView is built
    // on it.
    struct Page {
        Page() {
            account = h.storeSession(QStringLiteral("ann@example.org"), 3600);
            AppProviders& p = h.build();
            p.startup().markCompleted();
            awaitTask(p.auth().bootstrap());
            const Timestamp now = Timestamp::systemNow();
            BoardEntity board{.id = kBoard, .name = QStringLiteral("בית"), .createdAt = now, .updatedAt = now};
            board.gridColumns = 4;
            board.gridRows = 3;
            board.accountUserId = account;
            awaitTask(p.boards().createBoard(board));
            awaitTask(p.tiles().createTile(TileEntity{.id = QStringLiteral("t0"),
                                                      .boardId = kBoard,
                                                      .wordHebrew = QStringLiteral("שלום"),
                                                      .wordCategory = WordCategory::noun,
                                                      .createdAt = now,
                                                      .updatedAt = now}));
            p.router().go(QStringLiteral("/board/%1/edit").arg(kBoard));
            view = std::make_unique<RouterView>(p.router(), makeAppScreenFactory(p));
            view->resize(1200, 800);
            view->show();
        }

        AppProviders& p() { return h.providers(); }
        // Null while the current screen is not a BoardEditScreen, for example before the route has
        // built it, so callers poll with QTRY_VERIFY.
        BoardEditScreen* screen() const { return qobject_cast<BoardEditScreen*>(view->currentScreen()); }

        // h is declared before view, so view is destroyed first while the providers it was built
        // from still exist.
        AppHarness h;
        QString account;
        std::unique_ptr<RouterView> view;
    };

private slots:
    // Test mode makes QStandardPaths return test-only locations, so the runs write nothing to the
    // user's real data folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A tap on an empty cell opens the tile editor with all of its parts, not their empty places.
    void anEmptyCellOpensTheWholeTileEditor() {
        Page page;
        QTRY_VERIFY(page.screen() && page.screen()->grid());
        // Waits until the grid reports an empty cell at (1, 0) before clicking it.
        QTRY_VERIFY(page.screen()->grid()->emptyCellAt(1, 0));
        QTest::mouseClick(page.screen()->grid()->emptyCellAt(1, 0), Qt::LeftButton);
        TileEditScreen* editor = nullptr;
        // The editor is searched for across the whole window, not just under the view.
        QTRY_VERIFY((editor = page.view->window()->findChild<TileEditScreen*>()) != nullptr);
        QVERIFY(qobject_cast<AppearancePanel*>(editor->appearancePanel()));
        QVERIFY(qobject_cast<TileFunctionSection*>(editor->functionSection()));
        QVERIFY(editor->contentPanel()->findChild<TileVoiceSection*>());
        // The nikud editor only appears once the word has text, hence the polling check after
        // setText.
        editor->wordController().setText(QStringLiteral("בית"));
        QTRY_VERIFY(editor->contentPanel()->findChild<NikudEditor*>());
        QVERIFY(editor->contentPanel()->findChild<QWidget*>(QStringLiteral("content-section-voice")));
        editor->cancelButton()->click();
        // The editor counts as closed either when it is gone or when it reports hasEnded.
        QTRY_VERIFY(!page.view->window()->findChild<TileEditScreen*>() ||
                    page.view->window()->findChild<TileEditScreen*>()->hasEnded());
    }

    // The tile function's real pickers: the action picker leads to the board picker, which closes again.
    void theActionPickerLeadsToTheBoardPicker() {
        Page page;
        QTRY_VERIFY(page.screen() && page.screen()->grid());
        QTRY_VERIFY(page.screen()->grid()->emptyCellAt(1, 0));
        QTest::mouseClick(page.screen()->grid()->emptyCellAt(1, 0), Qt::LeftButton);
        TileEditScreen* editor = nullptr;
        QTRY_VERIFY((editor = page.view->window()->findChild<TileEditScreen*>()) != nullptr);
        auto* section = qobject_cast<TileFunctionSection*>(editor->functionSection());
        QVERIFY(section);
        QTest::mouseClick(section->actionField(), Qt::LeftButton);
        // Watched, not held: the dialog is deleted once it closes.
        QPointer<ActionPickerDialog> actions;
        // A QPointer turns null when the dialog is deleted, which is why the check below tests
        // !actions before calling isVisible.
        QTRY_VERIFY((actions = page.view->window()->findChild<ActionPickerDialog*>()) != nullptr);
        QTRY_VERIFY(actions->isVisible());
        QTest::mouseClick(actions->entryFor(TileAction::navigate), Qt::LeftButton);
        QPointer<TargetBoardPicker> boards;
        QTRY_VERIFY((boards = page.view->window()->findChild<TargetBoardPicker*>()) != nullptr);
        QTRY_VERIFY(boards->isVisible());
        QVERIFY(!actions || !actions->isVisible());
        // A height over 100 shows that the picker's card has laid out its content, not just shown
        // an empty frame.
        QTRY_VERIFY(boards->card()->height() > 100);
        boards->dismiss();
        QTRY_VERIFY(!page.view->window()->findChild<TargetBoardPicker*>());
        // Dismissing the board picker without a target leaves the action at addWord, so the
        // navigate choice is not kept.
        QCOMPARE(section->state().action, TileAction::addWord);
    }

    // A web picture that the backend refuses to keep gives the tile back its whole picture: for a clip, its play
    // and line modes and its background too, which the web pick had cleared.
    void aRefusedWebPictureGivesAClipBackWithItsModes() {
        TileEditorOverHost e(animatedTile());
        QVERIFY(e.editor);
        e.refuseWebSaves();
        WebImageSearchPanel* web = e.openWebMode();
        QVERIFY(web);
        QTRY_VERIFY(!web->isSearching() && !web->results().isEmpty());
        auto* cell = web->findChild<WebHitCell*>();
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton);
        // The pick applies to the state at once, before the save answers: the source is already
        // pixabay and the play mode is cleared.
        QCOMPARE(e.editor->state().imageSource, ImageSource::pixabay);
        QVERIFY(!e.editor->state().animationPlayMode);
        // Once the refused save finishes, pendingSave is false and the whole clip picture must be
        // back.
        QTRY_VERIFY(!web->pendingSave());
        expectTheClipBack(e.editor->state());
        QCOMPARE(web->failureMessage(), AppLocalizations::of(web).text(MessageId::webBlocked));
        // The chip stays on web, so the failure message shows in the panel where the pick was
        // made.
        QCOMPARE(e.editor->contentPanel()->pictureSection()->selectedChip(), ImageChip::web);
    }

    // Save pressed while a web picture is still being saved shows that it waits; when that save fails, the user
    // is told why before the editor closes with the picture the tile had.
    void saveWaitsForAWebPictureAndTellsWhyItWentBack() {
        TileEditorOverHost e(animatedTile());
        QVERIFY(e.editor);
        e.refuseWebSaves();
        // Holding the replies keeps the save pending, so Save is pressed while the save still
        // waits.
        e.h.backend.holdReplies(QStringLiteral("/images/save"));
        WebImageSearchPanel* web = e.openWebMode();
        QVERIFY(web);
        QTRY_VERIFY(!web->isSearching() && !web->results().isEmpty());
        QTest::mouseClick(web->findChild<WebHitCell*>(), Qt::LeftButton);
        QVERIFY(web->pendingSave());
        QTest::mouseClick(e.editor->saveButton(), Qt::LeftButton);
        // One pass of the event loop lets the Save click take effect before the busy state is
        // checked.
        QCoreApplication::processEvents();
        QVERIFY(e.editor->isSaving());
        QVERIFY(!e.editor->hasEnded());
        QVERIFY(!e.editor->saveButton()->isEnabled());
        QVERIFY(e.editor->saveButton()->property("busy").toBool());

        // Exactly one save request is held before the replies are released.
        QTRY_COMPARE(e.h.backend.heldReplyCount(), 1);
        const QString reason = AppLocalizations::of(web).text(MessageId::webBlocked);
        e.h.backend.releaseHeldReplies();
        // The editor still ends as saved, but with the clip restored rather than the refused web
        // picture.
        const std::optional<TileEditResult> result = awaitTask(std::move(*e.opening));
        QVERIFY(result && std::holds_alternative<TileEditSaved>(*result));
        const TileEntity& tile = std::get<TileEditSaved>(*result).tile;
        QCOMPARE(tile.imageSource, ImageSource::animation);
        QCOMPARE(tile.animationPlayMode, std::optional<QString>(QStringLiteral("loop")));
        QVERIFY2(shownToasts(e.host).contains(reason), qPrintable(shownToasts(e.host).join(QLatin1Char('|'))));
    }

    // The vowel points' play action comes once a new tile has a word to speak.
    void theVowelPointsPlayOnceANewTileHasAWord() {
        // nullopt opens the editor for a new tile, which has no word yet.
        TileEditorOverHost e(std::nullopt);
        QVERIFY(e.editor);
        NikudEditor* nikud = nullptr;
        QTRY_VERIFY((nikud = e.editor->contentPanel()->findChild<NikudEditor*>()) != nullptr);
        QVERIFY(!nikud->isPlayable());
        e.editor->wordController().setText(QStringLiteral("בית"));
        QTRY_VERIFY(e.editor->contentPanel()->findChild<NikudEditor*>()->isPlayable());
        // The NikudEditor is looked up again rather than reusing the earlier pointer, so the test
        // does not depend on the same widget surviving the word change.
        nikud = e.editor->contentPanel()->findChild<NikudEditor*>();
        auto* play = nikud->findChild<QPushButton*>(QStringLiteral("nikud-play"));
        QVERIFY(play && play->isVisible());
        // Clearing the word must make the vowel points unplayable again.
        e.editor->wordController().setText(QString());
        QTRY_VERIFY(!e.editor->contentPanel()->findChild<NikudEditor*>()->isPlayable());
    }

    // Under the program's style the content column is as wide as the room it gets, in every language and
    // layout: no section asks for more, so nothing of it is cut at the column's edge.
    void theContentColumnKeepsToItsWidth_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QSize>("size");
        // Three languages at a tablet size and a phone size give six rows.
        for (const auto& [language, name] :
             {std::pair(QLocale::Hebrew, "he"), std::pair(QLocale::English, "en"), std::pair(QLocale::Arabic, "ar")}) {
            QTest::addRow("%s tablet", name) << language << QSize(1280, 800);
            QTest::addRow("%s phone", name) << language << QSize(400, 820);
        }
    }
    void theContentColumnKeepsToItsWidth() {
        QFETCH(QLocale::Language, language);
        QFETCH(QSize, size);
        // The theme is applied before the editor is built so its style sheet shapes the layout. It
        // is cleared before the check, because a failing QVERIFY2 returns and would otherwise
        // leave the style on for later tests.
        AppTheme::apply(*qApp, false);
        TileEditorOverHost e(animatedTile(), language, size);
        QVERIFY(e.editor);
        auto* scroll = e.editor->contentPanel()->findChild<QScrollArea*>(QStringLiteral("content-panel-scroll"));
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->viewport()->width() > 0);
        // Lets any pending layout settle before the widths are read.
        QCoreApplication::processEvents();
        const int inner = scroll->widget()->width();
        const int room = scroll->viewport()->width();
        // minimumSizeHint is the width the widest section asks for. If it is over room, something
        // is cut at the column's edge.
        const int needed = scroll->widget()->minimumSizeHint().width();
        qApp->setStyleSheet(QString());
        QVERIFY2(inner <= room && needed <= room,
                 qPrintable(QStringLiteral("%1 / %2 wide, %3 needed").arg(inner).arg(room).arg(needed)));
    }

    // The dynamic row's generation reaches the stand-in backend and fills the shared row.
    void theDynamicRowGeneratesThroughTheBackend() {
        Page page;
        QTRY_VERIFY(page.screen() && page.screen()->grid());
        DynamicRowEditing* row = page.screen()->dynamicRowEditing();
        QVERIFY(row);
        QTRY_VERIFY(row->board());
        // The row is turned on first, and the grid must show its band before generation runs.
        awaitTask(row->toggleDynamicRow());
        QTRY_VERIFY(page.screen()->grid()->dynamicRowBand());
        // Generates with a topic word. The result lands in the shared dynamicRow provider, not
        // only in this screen.
        awaitTask(row->generateDynamicRow(page.screen()->grid(), QStringLiteral("אוכל")));
        QVERIFY(!page.p().dynamicRow().state().tiles.empty());
        // The words come with catalog pictures.
        int withPicture = 0;
        // Counts the generated tiles that have a non-empty imagePath.
        for (const auto& tile : page.p().dynamicRow().state().tiles) {
            if (!tile->imagePath.isEmpty()) ++withPicture;
        }
        QVERIFY(withPicture > 0);
        // The grid must also show the generated tiles, so it follows the shared state.
        QTRY_VERIFY(!page.screen()->grid()->dynamicTiles().empty());
    }
};

}  // namespace tovaka

// QTEST_MAIN creates the QApplication and runs each private slot in order.
QTEST_MAIN(tovaka::TestBoardEditWiring)
#include "test_board_edit_wiring.moc"
