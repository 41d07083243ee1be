#include <QApplication>
#include <QStandardPaths>
#include <QTest>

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
#include "presentation/board_edit/panels/tile_voice.h"
#include "presentation/board_edit/tile_edit_screen.h"
#include "presentation/board_edit/widgets/nikud_editor.h"
#include "presentation/board_edit/widgets/word_autocomplete_field.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/router_view.h"
#include "presentation/widgets/empty_cell.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

const QString kBoard = QStringLiteral("b-edit-wiring");

}  // namespace

// The board editor as the program routes and builds it: every part it hands work to is there.
class TestBoardEditWiring : public QObject {
    Q_OBJECT

private:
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
        BoardEditScreen* screen() const { return qobject_cast<BoardEditScreen*>(view->currentScreen()); }

        AppHarness h;
        QString account;
        std::unique_ptr<RouterView> view;
    };

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A tap on an empty cell opens the tile editor with all of its parts, not their empty places.
    void anEmptyCellOpensTheWholeTileEditor() {
        Page page;
        QTRY_VERIFY(page.screen() && page.screen()->grid());
        QTRY_VERIFY(page.screen()->grid()->emptyCellAt(1, 0));
        QTest::mouseClick(page.screen()->grid()->emptyCellAt(1, 0), Qt::LeftButton);
        TileEditScreen* editor = nullptr;
        QTRY_VERIFY((editor = page.view->window()->findChild<TileEditScreen*>()) != nullptr);
        QVERIFY(qobject_cast<AppearancePanel*>(editor->appearancePanel()));
        QVERIFY(qobject_cast<TileFunctionSection*>(editor->functionSection()));
        QVERIFY(editor->contentPanel()->findChild<TileVoiceSection*>());
        editor->wordController().setText(QStringLiteral("בית"));
        QTRY_VERIFY(editor->contentPanel()->findChild<NikudEditor*>());
        QVERIFY(editor->contentPanel()->findChild<QWidget*>(QStringLiteral("content-section-voice")));
        editor->cancelButton()->click();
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
        ActionPickerDialog* actions = nullptr;
        QTRY_VERIFY((actions = page.view->window()->findChild<ActionPickerDialog*>()) != nullptr);
        QTRY_VERIFY(actions->isVisible());
        QTest::mouseClick(actions->entryFor(TileAction::navigate), Qt::LeftButton);
        TargetBoardPicker* boards = nullptr;
        QTRY_VERIFY((boards = page.view->window()->findChild<TargetBoardPicker*>()) != nullptr);
        QTRY_VERIFY(boards->isVisible());
        QVERIFY(!actions || !actions->isVisible());
        QTRY_VERIFY(boards->card()->height() > 100);
        boards->dismiss();
        QTRY_VERIFY(!page.view->window()->findChild<TargetBoardPicker*>());
        QCOMPARE(section->state().action, TileAction::addWord);
    }

    // The dynamic row's generation reaches the stand-in backend and fills the shared row.
    void theDynamicRowGeneratesThroughTheBackend() {
        Page page;
        QTRY_VERIFY(page.screen() && page.screen()->grid());
        DynamicRowEditing* row = page.screen()->dynamicRowEditing();
        QVERIFY(row);
        QTRY_VERIFY(row->board());
        awaitTask(row->toggleDynamicRow());
        QTRY_VERIFY(page.screen()->grid()->dynamicRowBand());
        awaitTask(row->generateDynamicRow(page.screen()->grid(), QStringLiteral("אוכל")));
        QVERIFY(!page.p().dynamicRow().state().tiles.empty());
        // The words come with catalog pictures.
        int withPicture = 0;
        for (const auto& tile : page.p().dynamicRow().state().tiles) {
            if (!tile->imagePath.isEmpty()) ++withPicture;
        }
        QVERIFY(withPicture > 0);
        QTRY_VERIFY(!page.screen()->grid()->dynamicTiles().empty());
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestBoardEditWiring)
#include "test_board_edit_wiring.moc"
