#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include "data/providers/home_lock_state.h"
#include "data/providers/home_state.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "data/services/default_board_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board_creation/board_create_screen.h"
#include "presentation/board_creation/template_detail.h"
#include "presentation/board_creation/type_card.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/home/home_screen.h"
#include "presentation/home/reorderable_board_grid.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/router_view.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/window_input.h"
#include "support/workspace_fixture.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"
#include "wiring/screen_services.h"

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

BoardEntity ownBoard(const QString& id, const QString& name, const QString& account, int order) {
    const Timestamp now = Timestamp::systemNow();
    BoardEntity b{.id = id, .name = name, .createdAt = now, .updatedAt = now};
    b.gridColumns = 4;
    b.gridRows = 2;
    b.sortOrder = order;
    b.accountUserId = account;
    return b;
}

// The labels that show `text` and draw it as markup: rich text, or automatic text that Qt takes for rich text.
QStringList labelsDrawingAsMarkup(const QString& text) {
    QStringList found;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (!label || !label->text().contains(text)) continue;
        const Qt::TextFormat format = label->textFormat();
        if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label->text()))) continue;
        QString path = label->objectName();
        for (QWidget* w = label->parentWidget(); w; w = w->parentWidget())
            path = (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) +
                   QStringLiteral("/") + path;
        found << path;
    }
    return found;
}

int labelsShowing(const QString& text) {
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(widget);
        count += label && label->isVisible() && label->text().contains(text) ? 1 : 0;
    }
    return count;
}

}  // namespace

// The home as the program builds it: every seam between the screen, its sections, its cards and the services
// below is filled, so what a user does on the real screen reaches the database and the router.
class TestHomeWiring : public QObject {
    Q_OBJECT

private:
    struct Home {
        Home() {
            account = h.storeSession(QStringLiteral("ann@example.org"), 3600);
            AppProviders& p = h.build();
            p.startup().markCompleted();
            awaitTask(p.auth().bootstrap());
            awaitTask(p.boards().createBoard(ownBoard(QStringLiteral("b-lunch"), QStringLiteral("Lunch"), account, 2)));
            awaitTask(p.boards().createBoard(ownBoard(QStringLiteral("b-park"), QStringLiteral("Park"), account, 1)));
            QTRY_VERIFY(p.home().lists().userBoards().isReady());
            p.router().go(QStringLiteral("/home"));
            view = std::make_unique<RouterView>(p.router(), makeAppScreenFactory(p));
            view->resize(1100, 800);
            view->show();
        }

        AppProviders& p() { return h.providers(); }
        HomeScreen* screen() const { return qobject_cast<HomeScreen*>(view->currentScreen()); }
        QWidget* card(const QString& id) const {
            return screen() ? screen()->findChild<QWidget*>(QStringLiteral("board-card-") + id) : nullptr;
        }
        void click(QWidget* w) {
            QTest::mousePress(w, Qt::LeftButton, {}, w->rect().center());
            QTest::mouseRelease(w, Qt::LeftButton, {}, w->rect().center());
            QCoreApplication::processEvents();
        }

        AppHarness h;
        QString account;
        std::unique_ptr<RouterView> view;
    };

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Locked, the own boards show as cards and a tap opens the board in the player.
    void aLockedTapOpensThePlayer() {
        Home home;
        QTRY_VERIFY(home.screen());
        QTRY_VERIFY(home.card(QStringLiteral("b-lunch")) && home.card(QStringLiteral("b-lunch"))->isVisible());
        QTRY_VERIFY(home.card(QStringLiteral("b-park")));
        home.click(home.card(QStringLiteral("b-lunch")));
        QTRY_COMPARE(home.p().router().locationText(), QStringLiteral("/board/b-lunch"));
    }

    // Unlocked, a tap opens the card's menu; "Duplicate" stores a copy named in the UI language.
    void anUnlockedMenuDuplicatesTheBoard() {
        Home home;
        QTRY_VERIFY(home.card(QStringLiteral("b-park")) && home.card(QStringLiteral("b-park"))->isVisible());
        home.p().homeLock().setLocked(false);
        home.click(home.card(QStringLiteral("b-park")));
        QToolButton* duplicate = nullptr;
        QTRY_VERIFY((duplicate = home.view->window()->findChild<QToolButton*>(
                         QStringLiteral("board-card-menu-duplicate"))) != nullptr);
        duplicate->click();
        const auto copyNamed = [&home](const QString& name) {
            for (const BoardPtr& b : home.p().home().lists().userBoards().boards())
                if (b->name == name) return true;
            return false;
        };
        QTRY_VERIFY(copyNamed(QStringLiteral("Park (עותק)")));
        QCOMPARE(home.p().router().locationText(), QStringLiteral("/home"));
    }

    // Unlocked, the section's grid owns the hold: a card held still lifts, and let go where it was taken it opens
    // the board's editor. The finger stays on the card from the press to the release, as on the screen.
    void anUnlockedCardHeldAndLetGoInPlaceOpensTheEditor() {
        Home home;
        QTRY_VERIFY(home.screen());
        home.p().homeLock().setLocked(false);
        QTRY_VERIFY(home.card(QStringLiteral("b-park")) && home.card(QStringLiteral("b-park"))->isVisible());
        ReorderableBoardGrid* grid = nullptr;
        for (QWidget* w = home.card(QStringLiteral("b-park")); w && !grid; w = w->parentWidget())
            grid = qobject_cast<ReorderableBoardGrid*>(w);
        QVERIFY(grid);
        test::Finger finger(*home.view);
        const QPoint at = test::centreInWindow(*home.card(QStringLiteral("b-park")));
        finger.press(at);
        QVERIFY(QTest::qWaitFor([grid] { return grid->isDragging(); }));
        finger.release(at);
        QTRY_COMPARE(home.p().router().locationText(), QStringLiteral("/board/b-park/edit"));
    }

    // Developer mode puts the four tools in the app bar; they are the program's own, wired to its services.
    void developerModeShowsTheTools() {
        Home home;
        QTRY_VERIFY(home.screen());
        QVERIFY(!home.screen()->findChild<QAbstractButton*>(QStringLiteral("dev-log")) ||
                !home.screen()->findChild<QAbstractButton*>(QStringLiteral("dev-log"))->isVisible());
        home.p().home().ui().setDevMode(true);
        for (const char* name : {"dev-export-all", "dev-seed-boards", "dev-log", "dev-reset-db"}) {
            QAbstractButton* tool = nullptr;
            QTRY_VERIFY((tool = home.screen()->findChild<QAbstractButton*>(QString::fromLatin1(name))) != nullptr);
            QTRY_VERIFY(tool->isVisible());
        }
    }

    // Wrong developer-mode passwords are counted for the program, not for one home screen: leaving the home for
    // the settings builds a new home screen on the way back, and the wait the wrong entries earned still holds.
    void theWaitAfterWrongPasswordsOutlivesTheHomeScreen() {
        Home home;
        QTRY_VERIFY(home.screen());
        QPointer<HomeScreen> first = home.screen();
        for (int i = 0; i < DeveloperModeSwitch::kFreeAttempts; ++i)
            QCOMPARE(first->developerModeSwitch().submitPassword(QStringLiteral("guess")),
                     DeveloperModeSwitch::Entry::Wrong);
        QCOMPARE(first->developerModeSwitch().waitBeforeNextEntry(), DeveloperModeSwitch::kFirstWait);

        home.p().router().go(QStringLiteral("/settings"));
        QTRY_VERIFY(!home.screen());
        home.p().router().go(QStringLiteral("/home"));
        QTRY_VERIFY(home.screen());
        QTRY_VERIFY(!first);

        DeveloperModeSwitch& again = home.screen()->developerModeSwitch();
        QCOMPARE(again.waitBeforeNextEntry(), DeveloperModeSwitch::kFirstWait);
        QCOMPARE(again.submitPassword(QStringLiteral("guess")), DeveloperModeSwitch::Entry::TooSoon);
        home.h.clock.advanceSeconds(DeveloperModeSwitch::kFirstWait.count());
        QCOMPARE(again.submitPassword(QStringLiteral("guess")), DeveloperModeSwitch::Entry::Wrong);
        QCOMPARE(again.waitBeforeNextEntry(), 2 * DeveloperModeSwitch::kFirstWait);
    }

    // Names come from outside: boards, folders and tiles from other devices and accounts, e-mails from the backend.
    // One that looks like markup is shown as the characters it is made of on every screen that shows it: the home,
    // the add-boards dialog, the board, its settings and its editor, the app settings, the template choice and a
    // patient's workspace. No label there draws it as rich text.
    void namesThatLookLikeMarkupAreShownAsWritten() {
        const QString name = QStringLiteral("<b>X</b><img src=x>");
        const QString drawn = QStringLiteral("<b>X</b>");
        test::WorkspaceFixture f(QStringLiteral("ann@example.org"), QStringLiteral("USER"));
        AppProviders& p = f.p();
        const QString account = f.signedInId;
        const QString dana = f.addAccount(QStringLiteral("dana@example.org"), account);
        f.putRemoteBoard(dana, test::WorkspaceFixture::board(QStringLiteral("w-mark"), name), {}, account);

        BoardEntity folder = ownBoard(QStringLiteral("f-mark"), name, account, 5);
        folder.isFolder = true;
        BoardEntity other = ownBoard(QStringLiteral("f-other"), name + QStringLiteral(" 2"), account, 4);
        other.isFolder = true;
        BoardEntity inFolder = ownBoard(QStringLiteral("b-in"), QStringLiteral("Inside"), account, 3);
        inFolder.folderId = other.id;
        BoardEntity templateBoard = ownBoard(QStringLiteral("t-mark"), name, account, 1);
        templateBoard.isTemplate = true;
        for (const BoardEntity& b :
             {folder, other, inFolder, ownBoard(QStringLiteral("b-mark"), name, account, 2), templateBoard})
            awaitTask(p.boards().createBoard(b));
        awaitTask(p.tiles().createTile(
            test::WorkspaceFixture::tile(QStringLiteral("tile-mark"), QStringLiteral("b-mark"), name)));
        awaitTask(p.defaultBoards().setDefault(QStringLiteral("b-mark"), QStringLiteral("settings")));

        p.userSettings().start();  // the root window starts it in the program
        const auto walk = [&](const char* where, bool shows) {
            QTest::qWait(50);
            if (shows) QTRY_VERIFY2(labelsShowing(drawn) > 0, where);
            const QStringList markup = labelsDrawingAsMarkup(drawn);
            QVERIFY2(markup.isEmpty(),
                     qPrintable(QString::fromLatin1(where) + QStringLiteral(": ") + markup.join(QStringLiteral(", "))));
        };

        RouterView& view = f.show(QStringLiteral("/home"));
        QTRY_VERIFY(view.currentScreen() &&
                    view.currentScreen()->findChild<QWidget*>(QStringLiteral("board-card-b-mark")));
        walk("home", true);
        if (QTest::currentTestFailed()) return;

        p.homeLock().setLocked(false);
        const BoardPreviewServices previews = boardPreviewServicesFor(p);
        BoardList boards;
        for (const char* id : {"f-mark", "f-other", "b-in", "b-mark"})
            boards.push_back(awaitTask(p.boards().getBoardById(QString::fromLatin1(id))));
        // Every line of it shows a name: the folder's in the title, a board's, the folder another board is in.
        auto adding = showAddBoardsToFolder(view.currentScreen(), p.boards(), previews, folder, boards);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = view.window()->findChild<QDialog*>(QStringLiteral("addBoardsDialog"))) != nullptr);
        walk("add-boards dialog", true);
        dialog->reject();
        QTRY_VERIFY(adding.isReady());
        if (QTest::currentTestFailed()) return;

        f.show(QStringLiteral("/board/b-mark"));
        walk("board", false);
        f.show(QStringLiteral("/board/b-mark/settings"));
        walk("board settings", false);
        f.show(QStringLiteral("/board/b-mark/edit"));
        walk("editor", true);
        f.show(QStringLiteral("/settings"));
        walk("settings", true);
        if (QTest::currentTestFailed()) return;

        f.show(QStringLiteral("/create"));
        BoardCreateScreen* create = nullptr;
        QTRY_VERIFY((create = qobject_cast<BoardCreateScreen*>(view.currentScreen())) != nullptr);
        create->card(QStringLiteral("template"))->activate();
        QTRY_VERIFY(create->findChild<TemplateDetail*>() &&
                    create->findChild<TemplateDetail*>()->stateName() == QStringLiteral("cards"));
        walk("template choice", true);
        if (QTest::currentTestFailed()) return;

        f.show(QStringLiteral("/manage-patients"));
        walk("patients", false);
        f.show(QStringLiteral("/manage-patients/") + dana + QStringLiteral("?email=dana%40example.org"));
        walk("workspace", true);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestHomeWiring)
#include "test_home_wiring.moc"
