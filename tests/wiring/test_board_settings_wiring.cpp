/*
 * Drives the board settings page through the program's router and screen factory, over an
 * AppHarness with a stored session and a scripted backend. Page seeds a 5×4 board owned by the
 * signed-in account, fills every cell with one of twenty Hebrew words, and routes to the settings
 * path. The tests check that leaving the page opens the board's editor, that an unknown board id
 * shows the missing state, and that translation changes the known words and the name, reports the
 * unknown ones, and is undone in one step.
 */
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include "core/localization/app_localizations.h"
#include "data/services/auth_service.h"
#include "data/services/undo_redo_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board_settings/board_settings_list.h"
#include "presentation/board_settings/board_settings_screen.h"
#include "presentation/board_settings/translate_board_section.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/router_view.h"
#include "presentation/widgets/back_intercept.h"
#include "presentation/widgets/toast_view.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

// One board id is shared by the seeded board, the settings and edit routes, and the undo calls.
const QString kBoard = QStringLiteral("b-home");

// Seventeen words the stand-in backend knows, then three it does not.
const char* const kWords[] = {"שלום", "כן",   "לא",  "עוד",  "לאכול", "לשתות", "מים", "לחם",  "חלב", "לשחק",
                              "בית",  "חתול", "כלב", "תפוח", "כדור",  "שמש",   "עץ",  "זברה", "ענן", "ירח"};

}  // namespace

// The board settings page as the program routes and builds it, over the stand-in backend.
class TestBoardSettingsWiring : public QObject {
    Q_OBJECT

private:
    // The board and all twenty tiles are created and awaited before the router moves, so the page
    // first loads a fully filled board.
    struct Page {
        Page() {
            account = h.storeSession(QStringLiteral("ann@example.org"), 3600);
            AppProviders& p = h.build();
            p.startup().markCompleted();
            awaitTask(p.auth().bootstrap());
            const Timestamp now = Timestamp::systemNow();
            BoardEntity board{.id = kBoard, .name = QStringLiteral("בית"), .createdAt = now, .updatedAt = now};
            board.gridColumns = 5;
            board.gridRows = 4;
            board.accountUserId = account;
            awaitTask(p.boards().createBoard(board));
            // i gives each tile its id t0…t19, its cell and its sort order; for example i = 7 is
            // column 2, row 1. Twenty words fill the 5×4 grid exactly.
            int i = 0;
            for (const char* word : kWords) {
                awaitTask(p.tiles().createTile(TileEntity{.id = QStringLiteral("t%1").arg(i),
                                                          .boardId = kBoard,
                                                          .wordHebrew = QString::fromUtf8(word),
                                                          .wordCategory = WordCategory::noun,
                                                          .gridColumn = i % 5,
                                                          .gridRow = i / 5,
                                                          .sortOrder = i,
                                                          .createdAt = now,
                                                          .updatedAt = now}));
                ++i;
            }
            p.router().go(QStringLiteral("/board/%1/settings").arg(kBoard));
            view = std::make_unique<RouterView>(p.router(), makeAppScreenFactory(p));
            view->resize(1100, 800);
            view->show();
        }

        AppProviders& p() { return h.providers(); }
        BoardSettingsScreen* screen() const { return qobject_cast<BoardSettingsScreen*>(view->currentScreen()); }
        // Returns the words in the order getTilesForBoard gives them. The test compares this list
        // index by index with kWords.
        QStringList words() {
            QStringList out;
            for (const auto& tile : awaitTask(p().tiles().getTilesForBoard(kBoard))) out << tile->wordHebrew;
            return out;
        }
        // Called only while kBoard exists, since the result is dereferenced directly.
        QString name() { return awaitTask(p().boards().getBoardById(kBoard))->name; }

        AppHarness h;
        QString account;
        std::unique_ptr<RouterView> view;
    };

    // Searches every widget in the application, not one window, so a toast shown outside the view
    // still counts.
    static QStringList toasts() {
        QStringList out;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* toast = qobject_cast<ToastView*>(widget)) out << toast->message();
        return out;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Leaving the page, by its arrow or the system back action, opens the board's editor.
    void leavingOpensTheEditor() {
        Page page;
        QTRY_VERIFY(page.screen() && page.screen()->list());
        QCOMPARE(page.screen()->list()->board().name, QStringLiteral("בית"));
        // The first way out is the page's back arrow; the second, after routing back to the
        // settings page, is the system back action through backIntercept.
        page.screen()->findChild<QToolButton*>(QStringLiteral("board-settings-back"))->click();
        QTRY_COMPARE(page.p().router().locationText(), QStringLiteral("/board/%1/edit").arg(kBoard));

        page.p().router().go(QStringLiteral("/board/%1/settings").arg(kBoard));
        QTRY_VERIFY(page.screen());
        page.screen()->backIntercept()->handleBack();
        QTRY_COMPARE(page.p().router().locationText(), QStringLiteral("/board/%1/edit").arg(kBoard));
    }

    void aMissingBoardSaysSo() {
        Page page;
        page.p().router().go(QStringLiteral("/board/nope/settings"));
        // Routing to an unknown id keeps the settings screen but puts it in the missing state.
        QTRY_VERIFY(page.screen() && page.screen()->state() == BoardSettingsScreen::State::missing);
    }

    // Seventeen of twenty words and the name become English; the three the backend does not know are reported,
    // and one undo brings every Hebrew word and the name back.
    void aHebrewBoardTranslatesToEnglishAndUndoesInOneStep() {
        Page page;
        QTRY_VERIFY(page.screen() && page.screen()->list() && page.screen()->list()->translateSection());
        const QStringList hebrew = page.words();
        TranslateBoardSection* section = page.screen()->list()->translateSection();
        // setCurrentIndex does not emit activated, which Qt sends only for a user choice, so the
        // signal is emitted by hand. The test expects index 2 to give English words.
        section->languageBox()->setCurrentIndex(2);
        emit section->languageBox()->activated(2);
        section->translateButton()->click();
        // The report is filled with 3, the count of words the backend does not know: 20 minus 17.
        const QString report = AppLocalizations::of(section).text(MessageId::bsTranslatedPartly, {QStringLiteral("3")});
        // Translation goes through the backend for twenty words, so the wait is allowed up to 15
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(toasts().contains(report), 15000);
        QVERIFY(!section->busy());

        const QStringList english = page.words();
        QCOMPARE(english.size(), 20);
        QCOMPARE(english.mid(0, 4), QStringList({"hello", "yes", "no", "more"}));
        QCOMPARE(english.mid(17), hebrew.mid(17));  // the unknown words stay as they were
        // Each of the first seventeen words must have changed.
        for (int i = 0; i < 17; ++i) QVERIFY2(english[i] != hebrew[i], qPrintable(english[i]));
        QCOMPARE(page.name(), QStringLiteral("home"));

        // One undo restores every word and the name. The second undo returns false because nothing
        // is left to undo.
        QVERIFY(awaitTask(page.p().undoRedo().undo(kBoard)));
        QCOMPARE(page.words(), hebrew);
        QCOMPARE(page.name(), QStringLiteral("בית"));
        QVERIFY(!awaitTask(page.p().undoRedo().undo(kBoard)));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestBoardSettingsWiring)
#include "test_board_settings_wiring.moc"
